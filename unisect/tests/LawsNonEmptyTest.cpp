// The laws of the align and zip classes on random non-empty lists.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <vector>

#include "Laws.hpp"

namespace laws_non_empty_test {

using namespace unisecttest::laws;

RC_GTEST_PROP(UnisectLaws, NonEmptyLists, (std::vector<int> a, std::vector<int> b, std::vector<int> c, int r)) {
  unisectLaws<NonEmptyK>(a, b, c);
  zipLaws<NonEmptyK>(a, b, c);
  repeatLaws<NonEmptyK>(a, r);
  indexedLaws<NonEmptyK>(a, b);
  irepeatLaws<NonEmptyK>(a, r);
}

}  // namespace laws_non_empty_test
