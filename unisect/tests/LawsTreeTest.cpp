// The laws of the align and zip classes on random trees.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <vector>

#include "Laws.hpp"

namespace laws_tree_test {

using namespace unisecttest::laws;

RC_GTEST_PROP(UnisectLaws, Trees, (std::vector<int> a, std::vector<int> b, std::vector<int> c, int r)) {
  unisectLaws<TreeK>(a, b, c);
  zipLaws<TreeK>(a, b, c);
  repeatLaws<TreeK>(a, r);
}

}  // namespace laws_tree_test
