// Partitions of a data set and their pairing with labels.
#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Chains.hpp"
#include "Support.hpp"

namespace partition_test {

namespace {

using namespace Data::IDX;
using idxtest::doubles;
using idxtest::ints;
using idxtest::list;
using Platform::Int;

// The partitions, each as a list, or its failure message.
template <class T>
std::vector<std::string> shown(const Platform::List<UVector<T>>& parts) {
  // Collects one string per partition in list order, so a test can compare every cell, failing
  // ones included, against a plain vector.
  std::vector<std::string> out;
  for (auto it = parts.begin(); it != parts.end(); ++it) {
    // The cell, without forcing its element.
    std::string text;
    // Forcing a cell's element may throw Platform::Error; its message is recorded in that cell's
    // place and the walk goes on, so one bad slice does not hide the partitions after it.
    try {
      Platform::showList(list(*it), text);
    } catch (const Platform::Error& e) {
      text = e.message();
    }
    out.push_back(text);
  }
  return out;
}

TEST(IDXPartition, SlicesAlongTheFirstDimension) {
  struct Case {
    const char* what;
    std::vector<Int> dims, content;
    std::vector<std::string> expected;
  };
  // The size s is the product of all dims divided by the first. For {3,2} with five elements, s is
  // 2 and the third slice starts at 4, so 4+2 passes 5 and fails. For {2,-1,3} the product is -6,
  // so s is -3 and the slices start at 0 and -3.
  const Case cases[] = {
      {"three pairs", {3, 2}, {1, 2, 3, 4, 5, 6}, {"[1,2]", "[3,4]", "[5,6]"}},
      {"four singles", {4}, {1, 2, 3, 4}, {"[1]", "[2]", "[3]", "[4]"}},
      {"two empty", {2, 0}, {}, {"[]", "[]"}},
      {"none for a zero first size", {0, 5}, {1, 2}, {}},
      {"none for a negative first size", {-3, 2}, {1, 2}, {}},
      {"a last one that does not fit", {3, 2}, {1, 2, 3, 4, 5}, {"[1,2]", "[3,4]", "invalid slice (4,2,5)"}},
      {"an element left over", {3, 2}, {1, 2, 3, 4, 5, 6, 7}, {"[1,2]", "[3,4]", "[5,6]"}},
      {"a negative size", {2, -3}, {1, 2, 3}, {"invalid slice (0,-3,3)", "invalid slice (-3,-3,3)"}},
      {"size rounded down", {2, -1, 3}, {1, 2, 3}, {"invalid slice (0,-3,3)", "invalid slice (-3,-3,3)"}},
  };
  // Each case builds IDXInt content and checks the shown partitions, with the case name attached
  // to any mismatch.
  for (const Case& c : cases) {
    const IDXData d = IDXInts{IDXInt, idxtest::arr(c.dims), idxtest::arr(c.content)};
    EXPECT_EQ(shown(partitionedIntData(d)), c.expected) << c.what;
  }
}

RC_GTEST_PROP(IDXPartition, PartitionIIsTheSliceFromITimesTheSize, ()) {
  // max(n, 0) partitions for a first size n; s is the wrapped product of the
  // sizes divided by n, rounded down; partition i is the content from i*s of
  // length s, or the slice failure when that does not fit.
  std::vector<Int> dims = {*rc::gen::inRange<Int>(-2, 7)};
  // Full 32-bit sizes let the product wrap, and let it be negative or zero.
  const auto anySize = rc::gen::map(rc::gen::arbitrary<std::int32_t>(), [](std::int32_t x) { return Int{x}; });
  // A size of at most three keeps the number of dimensions near four.
  const auto rest = *rc::gen::resize(
      3, rc::gen::container<std::vector<Int>>(rc::gen::oneOf(rc::gen::inRange<Int>(-3, 6), anySize)));
  dims.insert(dims.end(), rest.begin(), rest.end());
  const auto content = *rc::gen::container<std::vector<Int>>(rc::gen::inRange<Int>(-9, 10));
  std::vector<std::string> expected;
  const Int n = dims[0];
  if (n > 0) {
    // The product is taken in unsigned 64 bits so that overflow wraps, where a signed overflow
    // would be undefined.
    std::uint64_t product = 1;
    for (Int x : dims) product *= static_cast<std::uint64_t>(x);
    const Int p = static_cast<Int>(product);
    // Division truncates toward zero, so one is taken off for a negative product with a remainder,
    // which gives the floor. For p = -7 and n = 2, -7/2 is -3 and the result is -4.
    const Int s = p / n - (p % n != 0 && p < 0 ? 1 : 0);
    const Int len = static_cast<Int>(content.size());
    for (Int i = 0; i < n; ++i) {
      // The start i*s is multiplied unsigned for the same wrapping reason.
      const Int t = static_cast<Int>(static_cast<std::uint64_t>(i) * static_cast<std::uint64_t>(s));
      std::string text;
      // Testing s > len - t instead of t + s > len keeps the check free of overflow. The message
      // lists start, size and content length.
      if (t < 0 || s < 0 || t > len || s > len - t) {
        text = "invalid slice (" + std::to_string(t) + "," + std::to_string(s) + "," + std::to_string(len) + ")";
      } else {
        Platform::showList(std::vector<Int>(content.begin() + t, content.begin() + t + s), text);
      }
      expected.push_back(text);
    }
  }
  RC_ASSERT(shown(partitionedIntData(IDXInts{IDXInt, idxtest::arr(dims), idxtest::arr(content)})) == expected);
}

// Each partition's byte array is the content's own, so slicing copies no element.
TEST(IDXPartition, PartitionsShareTheContent) {
  const auto content = ints({1, 2, 3, 4});
  const auto parts = partitionedIntData(IDXInts{IDXInt, ints({2, 2}), content});
  for (const UVector<Int>& p : parts) EXPECT_TRUE(Data::Primitive::sameByteArray(p.byteArray(), content.byteArray()));
}

TEST(IDXPartition, SliceFailureChain) {
  // Here s is 3 with four elements, so the second slice, starting at 3, needs six and fails as
  // (3,3,4).
  const auto parts = partitionedIntData(IDXInts{IDXInt, ints({2, 3}), ints({1, 2, 3, 4})});
  try {
    (void)list(parts.tail().head());
    FAIL() << "no error";
  } catch (const Platform::Error& e) {
    EXPECT_EQ(e.message(), "invalid slice (3,3,4)");
    // The error carries the call stack of the slice check, innermost site first.
    EXPECT_EQ(chains::entriesOf(e.callStack()),
              (std::vector<chains::Entry>{
                  chains::arraycoreSite("error", "Data.Vector.Internal.Check", 100, 12, 100, 19),
                  chains::arraycoreSite("checkError", "Data.Vector.Internal.Check", 106, 17, 106, 27),
                  chains::arraycoreSite("check", "Data.Vector.Internal.Check", 146, 5, 146, 10),
                  chains::arraycoreSite("checkSlice", "Data.Vector.Generic", 396, 15, 396, 25),
                  chains::arraycoreSite("slice", "Data.Vector.Unboxed", 403, 9, 403, 16),
              }));
  }
  // The failing second cell leaves the first one readable afterwards.
  EXPECT_EQ(list(parts.head()), (std::vector<Int>{1, 2, 3}));
}

// With no dimensions, reading the first size fails the index check at index 0 of length 0.
TEST(IDXPartition, EmptyDimensionsFailTheIndexCheck) {
  const IDXData d = IDXInts{IDXInt, ints({}), ints({1})};
  const std::vector<chains::Entry> chain = chains::indexCheckChain({
      chains::arraycoreSite("checkIndex", "Data.Vector.Generic", 245, 11, 245, 21),
      chains::arraycoreSite("!", "Data.Vector.Generic", 259, 12, 259, 13),
  });
  // ADD_FAILURE, not FAIL, so that each of the four calls is checked even after one of them
  // misbehaves.
  auto expectIndexFailure = [&](auto f) {
    try {
      f();
      ADD_FAILURE() << "no error";
    } catch (const Platform::Error& e) {
      EXPECT_EQ(e.message(), "index out of bounds (0,0)");
      EXPECT_EQ(chains::entriesOf(e.callStack()), chain);
    }
  };
  // The failure comes at the call itself, before any partition is walked.
  expectIndexFailure([&] { (void)partitionedIntData(d); });
  expectIndexFailure([&] { (void)partitionedDoubleData(d); });
  expectIndexFailure([&] { (void)labeledIntData(IDXLabels{ints({})}, d); });
  expectIndexFailure([&] { (void)labeledDoubleData(IDXLabels{ints({})}, d); });
}

TEST(IDXPartition, ContentIsConvertedOnceForAllPartitions) {
  const auto ds = partitionedDoubleData(IDXInts{IDXInt, ints({2, 1}), ints({3, -4})});
  std::vector<std::vector<double>> got;
  for (const auto& p : ds) got.push_back(list(p));
  EXPECT_EQ(got, (std::vector<std::vector<double>>{{3.0}, {-4.0}}));
  auto it = ds.begin();
  const auto first = *it;
  ++it;
  // Both double partitions point into one byte array, so the whole content is converted once, not
  // once per slice.
  EXPECT_TRUE(Data::Primitive::sameByteArray(first.byteArray(), (*it).byteArray()));

  const auto is = partitionedIntData(IDXDoubles{IDXDouble, ints({2}), doubles({2.5, -1.5})});
  std::vector<std::vector<Int>> rounded;
  for (const auto& p : is) rounded.push_back(list(p));
  // Double content read as ints gives 2 for 2.5 and -2 for -1.5.
  EXPECT_EQ(rounded, (std::vector<std::vector<Int>>{{2}, {-2}}));
}

TEST(IDXPartition, LabelledData) {
  const IDXData d = IDXInts{IDXUnsignedByte, ints({2, 5}), ints({0, 1, 2, 3, 4, 5, 6, 7, 8, 9})};
  // The number of labels must match the number of partitions, two here; three labels or one give
  // no value.
  EXPECT_FALSE(labeledIntData(IDXLabels{ints({7, 8, 9})}, d).has_value());
  EXPECT_FALSE(labeledIntData(IDXLabels{ints({7})}, d).has_value());
  const auto pairs = labeledIntData(IDXLabels{ints({7, 8})}, d);
  ASSERT_TRUE(pairs.has_value());
  std::vector<std::pair<Int, std::vector<Int>>> got;
  for (const auto& [label, part] : *pairs) got.emplace_back(label, list(part));
  EXPECT_EQ(got, (std::vector<std::pair<Int, std::vector<Int>>>{{7, {0, 1, 2, 3, 4}}, {8, {5, 6, 7, 8, 9}}}));

  // One partition of two doubles, paired with its single label.
  const auto ds = labeledDoubleData(IDXLabels{ints({1})}, IDXDoubles{IDXDouble, ints({1, 2}), doubles({0.5, 1.5})});
  ASSERT_TRUE(ds.has_value());
  EXPECT_EQ(ds->head().first, 1);
  EXPECT_EQ(list(ds->head().second), (std::vector<double>{0.5, 1.5}));

  // No partitions and no labels: a present, empty list.
  const auto none = labeledIntData(IDXLabels{ints({})}, IDXInts{IDXInt, ints({0, 5}), ints({})});
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->null());
  // A negative first size gives zero partitions, so zero labels match.
  const auto negative = labeledIntData(IDXLabels{ints({})}, IDXInts{IDXInt, ints({-1}), ints({})});
  ASSERT_TRUE(negative.has_value());
  EXPECT_TRUE(negative->null());
}

TEST(IDXPartition, ManyPartitionsAreProducedOnDemand) {
  // 2^31 - 1 partitions of a content too short for all but the first: only
  // the cells walked exist.
  const auto parts = partitionedIntData(IDXInts{IDXInt, ints({0x7FFFFFFF, 1}), ints({5})});
  EXPECT_EQ(list(parts.head()), (std::vector<Int>{5}));
  // The second cell exists without its element being forced. Forced, it would fail: its start 1
  // and size 1 exceed a content of length 1.
  EXPECT_FALSE(parts.tail().null());
}

}  // namespace

}  // namespace partition_test
