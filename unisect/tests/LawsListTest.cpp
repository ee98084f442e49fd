// The laws of the align and zip classes on random lists.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <vector>

#include "Laws.hpp"

namespace laws_list_test {

using namespace unisecttest::laws;

RC_GTEST_PROP(UnisectLaws, Lists, (std::vector<int> a, std::vector<int> b, std::vector<int> c, int r)) {
  unisectLaws<ListK>(a, b, c);
  alignNilLaws<ListK>(a);
  zipLaws<ListK>(a, b, c);
  repeatLaws<ListK>(a, r);
  indexedLaws<ListK>(a, b);
  irepeatLaws<ListK>(a, r);
}

}  // namespace laws_list_test
