// The laws of the align and zip classes on random zip lists.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <vector>

#include "Laws.hpp"

namespace laws_zip_list_test {

using namespace unisecttest::laws;

RC_GTEST_PROP(UnisectLaws, ZipLists, (std::vector<int> a, std::vector<int> b, std::vector<int> c, int r)) {
  unisectLaws<ZipListK>(a, b, c);
  alignNilLaws<ZipListK>(a);
  zipLaws<ZipListK>(a, b, c);
  repeatLaws<ZipListK>(a, r);
  indexedLaws<ZipListK>(a, b);
  irepeatLaws<ZipListK>(a, r);
}

}  // namespace laws_zip_list_test
