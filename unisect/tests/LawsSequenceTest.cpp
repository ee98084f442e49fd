// The laws of the align and zip classes on random sequences.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <vector>

#include "Laws.hpp"

namespace laws_sequence_test {

using namespace unisecttest::laws;

RC_GTEST_PROP(UnisectLaws, Sequences, (std::vector<int> a, std::vector<int> b, std::vector<int> c)) {
  unisectLaws<SeqK>(a, b, c);
  alignNilLaws<SeqK>(a);
  zipLaws<SeqK>(a, b, c);
  indexedLaws<SeqK>(a, b);
}

}  // namespace laws_sequence_test
