// The enumerations of bundles: counts, values and hints of every typed run,
// the runs that end at a type's limits, and the "vector too large" chains.
#include <Data/Vector/Fusion/Bundle/Monadic.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <Platform/Error.hpp>

#include "Chains.hpp"
#include "Streams.hpp"
#include "Recording.hpp"

namespace bundle_enum_test {

namespace B = Data::Vector::Fusion::Bundle::Monadic;
namespace SZ = Data::Vector::Fusion::Bundle::Size;
using chains::Entry;
using Platform::CallStack;
using Platform::Id;
using Platform::Int;
using Vec = recording::Vec<int>;

using chains::bundleSite;

namespace {

// Infinite enumerations are read only this far.
template <class St>
auto elemsOf(const St& st, std::size_t atMost = 1000) {
  return streams::elemsOf(st, atMost);
}

constexpr Int largest = 9223372036854775807;

Entry checkSite(const std::string& fn, int sl, int sc, int el, int ec) {
  return chains::arraycoreSite(fn, "Data.Vector.Internal.Check", sl, sc, el, ec);
}

}  // namespace

// Each run here is inclusive of both bounds, so a hint is Exact(y - x + 1) when y >= x and Exact 0
// otherwise; for example 1..3 gives 3 - 1 + 1 = 3. The runs that touch largest or minInt check
// that stepping stops at the bound instead of wrapping.
TEST(BundleEnums, IntegerRunsCountsAndHints) {
  // An empty chain is enough here because none of these runs is long enough to raise "vector too
  // large".
  const CallStack none;
  // Start 5, step 2, count 3 gives 5, 7, 9.
  EXPECT_EQ(elemsOf(B::enumFromStepN<Id, Vec>(5, 2, 3).sElems), (std::vector<int>{5, 7, 9}));
  // A count of zero or below gives an empty run whose hint is Exact 0, not a negative size.
  for (Int n : {Int{0}, Int{-4}}) {
    EXPECT_EQ((B::enumFromStepN<Id, Vec>(5, 2, n).sSize()), SZ::Exact(Int{0}));
  }
  // The step wraps as the type does, never overflowing.
  EXPECT_EQ(elemsOf(B::enumFromStepN<Id, Vec>(largest - 1, Int{1}, 3).sElems),
            (std::vector<Int>{largest - 1, largest, Platform::minInt}));

  // A plain Int run from 1 to 3 yields 1, 2, 3 with an exact hint of 3.
  auto ints = B::enumFromTo_int<Id, Vec>(none, 1, 3);
  EXPECT_EQ(elemsOf(ints.sElems), (std::vector<Int>{1, 2, 3}));
  EXPECT_EQ(ints.sSize(), SZ::Exact(Int{3}));
  // Reversed bounds give Exact 0 rather than 1 - 3 + 1 = -1.
  EXPECT_EQ((B::enumFromTo_int<Id, Vec>(none, 3, 1).sSize()), SZ::Exact(Int{0}));
  // Starting one below largest, the run must yield largest and then end, without going on to
  // largest + 1.
  auto top = B::enumFromTo_int<Id, Vec>(none, largest - 1, largest);
  EXPECT_EQ(elemsOf(top.sElems), (std::vector<Int>{largest - 1, largest}));
  EXPECT_EQ(top.sSize(), SZ::Exact(Int{2}));
  // From 1 to largest the count is largest - 1 + 1 = largest, the longest Int run whose hint still
  // fits; 0..largest needs one more and raises in the overlong test below.
  EXPECT_EQ((B::enumFromTo_int<Id, Vec>(none, 1, largest).sSize()), SZ::Exact(largest));
  // At the bottom of the range the count minInt + 1 - minInt + 1 = 2 is formed without overflow.
  auto bottom = B::enumFromTo_int<Id, Vec>(none, Platform::minInt, Platform::minInt + 1);
  EXPECT_EQ(elemsOf(bottom.sElems), (std::vector<Int>{Platform::minInt, Platform::minInt + 1}));

  // The same top-of-range run through long long bounds yields 3 values and an exact hint of 3.
  auto intlike = B::enumFromTo_intlike<Id, Vec>(none, (long long)largest - 2, (long long)largest);
  EXPECT_EQ(elemsOf(intlike.sElems).size(), 3u);
  EXPECT_EQ(intlike.sSize(), SZ::Exact(Int{3}));

  // With unsigned 64-bit words the run must stop at wordMax rather than wrap to 0.
  const std::uint64_t wordMax = std::numeric_limits<std::uint64_t>::max();
  auto words = B::enumFromTo_big_word<Id, Vec>(none, wordMax - 2, wordMax);
  EXPECT_EQ(elemsOf(words.sElems), (std::vector<std::uint64_t>{wordMax - 2, wordMax - 1, wordMax}));
  EXPECT_EQ(words.sSize(), SZ::Exact(Int{3}));
  // Counting 0 .. largest - 1 as words gives largest values, which fits; 0 .. largest as words is
  // one past and raises below.
  EXPECT_EQ((B::enumFromTo_big_word<Id, Vec>(none, std::uint64_t{0}, std::uint64_t(largest) - 1).sSize()),
            SZ::Exact(largest));

  // mpz_class bounds have no type limit of their own, so the hint is bounded only by Int:
  // 1..largest gives exactly largest.
  EXPECT_EQ((B::enumFromTo_big_int<Id, Vec>(none, mpz_class(1), mpz_class(static_cast<long>(largest))).sSize()),
            SZ::Exact(largest));
  // Int bounds are accepted here too, and the elements compare equal to plain Int values.
  auto bigTop = B::enumFromTo_big_int<Id, Vec>(none, largest - 1, largest);
  EXPECT_EQ(elemsOf(bigTop.sElems), (std::vector<Int>{largest - 1, largest}));
  // A run that crosses zero yields -1, 0, 1.
  EXPECT_EQ(elemsOf(B::enumFromTo_big_int<Id, Vec>(none, mpz_class(-1), mpz_class(1)).sElems),
            (std::vector<mpz_class>{-1, 0, 1}));
}

// The narrow runs take no caller chain; their counts are held in Int, so a full int8 run has the
// hint 256, one more than int8 itself can hold, and stepping ends at 127 without wrapping back to
// -128.
TEST(BundleEnums, NarrowIntegerRunsStopAtTheLimit) {
  auto bytes = B::enumFromTo_small<Id, Vec>(std::int8_t{-128}, std::int8_t{127});
  const auto xs = elemsOf(bytes.sElems);
  ASSERT_EQ(xs.size(), 256u);
  EXPECT_EQ(xs.front(), -128);
  EXPECT_EQ(xs.back(), 127);
  EXPECT_EQ(bytes.sSize(), SZ::Exact(Int{256}));
  // 250..255 as bytes yields 255 - 250 + 1 = 6 values and stops at the top byte.
  auto ubytes = B::enumFromTo_small<Id, Vec>(std::uint8_t{250}, std::uint8_t{255});
  EXPECT_EQ(elemsOf(ubytes.sElems).size(), 6u);
  // A full uint32 run counts 2^32 = 4294967296 values, which only an Int can hold.
  EXPECT_EQ((B::enumFromTo_small<Id, Vec>(std::uint32_t{0}, std::numeric_limits<std::uint32_t>::max()).sSize()),
            SZ::Exact(Int{4294967296}));
  // Reversed int16 bounds give Exact 0.
  EXPECT_EQ((B::enumFromTo_small<Id, Vec>(std::int16_t{5}, std::int16_t{-5}).sSize()), SZ::Exact(Int{0}));
  // The top of int16 is reached and the run ends there.
  auto shortTop = B::enumFromTo_small<Id, Vec>(std::int16_t{32766}, std::int16_t{32767});
  EXPECT_EQ(elemsOf(shortTop.sElems), (std::vector<std::int16_t>{32766, 32767}));
}

// Character runs follow the same inclusive rule: a..c gives 3, and c..a gives neither values nor a
// count.
TEST(BundleEnums, Characters) {
  auto abc = B::enumFromTo_char<Id, Vec>(U'a', U'c');
  EXPECT_EQ(elemsOf(abc.sElems), (std::vector<char32_t>{U'a', U'b', U'c'}));
  EXPECT_EQ(abc.sSize(), SZ::Exact(Int{3}));
  EXPECT_EQ((B::enumFromTo_char<Id, Vec>(U'c', U'a').sSize()), SZ::Exact(Int{0}));
  EXPECT_EQ(elemsOf(B::enumFromTo_char<Id, Vec>(U'c', U'a').sElems), std::vector<char32_t>{});
  // A run ending at 0x10FFFF yields both values and stops.
  auto last = B::enumFromTo_char<Id, Vec>(char32_t{0x10FFFE}, char32_t{0x10FFFF});
  EXPECT_EQ(elemsOf(last.sElems), (std::vector<char32_t>{0x10FFFE, 0x10FFFF}));
}

// Every expected hint in this table equals Max(truncate(y + 0.5 - x) + 2), and Max 0 when there is
// no value. For example 1.0..3.6 gives truncate(3.1) + 2 = 5, and its values run on to 4.0. Both
// NaN cases yield nothing.
TEST(BundleEnums, FloatingPointRunsAsData) {
  struct Case {
    double x, y;
    std::vector<double> values;
    SZ::Size hint;
  };
  // With NaN at either end, no comparison holds, so both runs are empty with a Max 0 hint.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Case> cases = {
      {1.0, 3.0, {1.0, 2.0, 3.0}, SZ::Max(Int{4})},
      {1.0, 3.6, {1.0, 2.0, 3.0, 4.0}, SZ::Max(Int{5})},
      {1.0, 0.6, {1.0}, SZ::Max(Int{2})},
      {2.0, 1.0, {}, SZ::Max(Int{0})},
      {0.5, 0.5, {0.5}, SZ::Max(Int{2})},
      {1.0, nan, {}, SZ::Max(Int{0})},
      {nan, 1.0, {}, SZ::Max(Int{0})},
  };
  for (const Case& c : cases) {
    // A fresh empty chain for each case, since no case here is long enough to raise.
    auto b = B::enumFromTo_double<Id, Vec>(CallStack(), c.x, c.y);
    // The bounds are streamed into each failure message so a failing row can be told apart.
    EXPECT_EQ(elemsOf(b.sElems), c.values) << c.x << " " << c.y;
    EXPECT_EQ(b.sSize(), c.hint) << c.x << " " << c.y;
  }
  // Every value is the count plus the start: -0.0 gives +0.0 first.
  const auto fromNegZero = elemsOf(B::enumFromTo_double<Id, Vec>(CallStack(), -0.0, 1.0).sElems);
  // The assertion below reads front(), so an empty result has to stop the test first.
  ASSERT_FALSE(fromNegZero.empty());
  // With the count 0 added to the start -0.0, IEEE addition gives 0 + -0.0 = +0.0, so the sign bit
  // is clear.
  EXPECT_FALSE(std::signbit(fromNegZero.front()));
  // Where adding one is no longer exact, the hint still covers every value.
  const double big = 18014398509481984.0;  // 2^54
  // With start and end both 2^54, three values are still produced, so the hint has to be a Max
  // bound of at least 3 rather than a count from the bounds alone.
  auto coarse = B::enumFromTo_double<Id, Vec>(CallStack(), big, big);
  const auto given = elemsOf(coarse.sElems);
  EXPECT_EQ(given.size(), 3u);
  ASSERT_TRUE(coarse.sSize().isMax());
  // Only an upper bound is checked, since the hint is Max and may overstate the run.
  EXPECT_GE(coarse.sSize().bound().get(), static_cast<Int>(given.size()));
  // Float bounds go through the same entry point: 1.0f..2.5f yields 1, 2, 3 with the hint
  // truncate(2.0) + 2 = 4.
  auto floats = B::enumFromTo_double<Id, Vec>(CallStack(), 1.0f, 2.5f);
  EXPECT_EQ(elemsOf(floats.sElems), (std::vector<float>{1.0f, 2.0f, 3.0f}));
  EXPECT_EQ(floats.sSize(), SZ::Max(Int{4}));
}

// long double counts exactly past the largest Int (a 64-bit mantissa), so its
// runs are measured within the Int range rather than up to where k + 1 == k.
TEST(BundleEnums, LongDoubleRunsAsData) {
  // Like the double table, but only counts are compared, because the 2^70 row yields 65 values
  // that are not listed.
  struct Case {
    long double x, y;
    std::size_t count;
    SZ::Size hint;
  };
  // At 2^70 the run yields 65 values and its Max 65 hint covers all of them.
  const long double coarse = 1180591620717411303424.0L;  // 2^70: adding one is lost below 65
  const std::vector<Case> cases = {
      {1.0L, 3.0L, 3, SZ::Max(Int{4})},
      {1.0L, 0.6L, 1, SZ::Max(Int{2})},
      {2.0L, 1.0L, 0, SZ::Max(Int{0})},
      {coarse, coarse, 65, SZ::Max(Int{65})},
  };
  for (const Case& c : cases) {
    auto b = B::enumFromTo_double<Id, Vec>(CallStack(), c.x, c.y);
    // The start is narrowed to double only so the failure message can print it.
    EXPECT_EQ(elemsOf(b.sElems).size(), c.count) << static_cast<double>(c.x);
    EXPECT_EQ(b.sSize(), c.hint) << static_cast<double>(c.x);
  }
  // The longest run whose hint fits: truncate(lim - x) + 2 is the largest Int.
  EXPECT_EQ((B::enumFromTo_double<Id, Vec>(CallStack(), 0.0L, 9223372036854775804.5L).sSize()), SZ::Max(largest));
  // As with double, 1.0L..3.6L runs on to 4.0L.
  EXPECT_EQ(elemsOf(B::enumFromTo_double<Id, Vec>(CallStack(), 1.0L, 3.6L).sElems),
            (std::vector<long double>{1.0L, 2.0L, 3.0L, 4.0L}));
  // 1e19 is beyond the largest Int, so the hint cannot be formed, and reading it raises.
  const Platform::Error e = chains::raisedBy([] { (void)B::enumFromTo_double<Id, Vec>(CallStack(), 0.0L, 1e19L).sSize(); });
  EXPECT_EQ(e.message(), "vector too large");
}

// Each case builds a run with more than largest values and reads only its hint. The raised chain
// is expected to be the two check frames, the case's own check and len sites, and then the
// caller's pushed entries. A frozen caller chain must come back with nothing added.
TEST(BundleEnums, OverlongRunsFailOnTheHintWithTheirChains) {
  struct Case {
    std::string what;
    std::function<SZ::Size(const CallStack&)> hint;
    Entry check, len;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<Case> cases = {
      {"int from 0", [](const CallStack& c) { return B::enumFromTo_int<Id, Vec>(c, 0, largest).sSize(); },
       bundleSite("check", 868, 27, 868, 32), bundleSite("len", 863, 80, 863, 83)},
      {"int from the smallest",
       [](const CallStack& c) { return B::enumFromTo_int<Id, Vec>(c, Platform::minInt, largest).sSize(); },
       bundleSite("check", 868, 27, 868, 32), bundleSite("len", 863, 80, 863, 83)},
      {"intlike", [](const CallStack& c) { return B::enumFromTo_intlike<Id, Vec>(c, 0LL, (long long)largest).sSize(); },
       bundleSite("check", 885, 27, 885, 32), bundleSite("len", 880, 84, 880, 87)},
      {"big word",
       [](const CallStack& c) {
         // 0..largest as words is largest + 1 values, one past what the hint can hold.
         return B::enumFromTo_big_word<Id, Vec>(c, std::uint64_t{0}, std::uint64_t(largest)).sSize();
       },
       bundleSite("check", 923, 27, 923, 32), bundleSite("len", 918, 85, 918, 88)},
      {"big word to the top",
       [](const CallStack& c) {
         // 1..wordMax is wordMax values, far past the Int limit.
         return B::enumFromTo_big_word<Id, Vec>(c, std::uint64_t{1}, std::numeric_limits<std::uint64_t>::max()).sSize();
       },
       bundleSite("check", 923, 27, 923, 32), bundleSite("len", 918, 85, 918, 88)},
      {"unbounded",
       [](const CallStack& c) {
         // 0..largest with mpz bounds is largest + 1 values, so it raises even though the element
         // type has no limit.
         return B::enumFromTo_big_int<Id, Vec>(c, mpz_class(0), mpz_class(static_cast<long>(largest))).sSize();
       },
       bundleSite("check", 967, 27, 967, 32), bundleSite("len", 962, 84, 962, 87)},
      {"big int", [](const CallStack& c) { return B::enumFromTo_big_int<Id, Vec>(c, Platform::minInt, Int{0}).sSize(); },
       bundleSite("check", 967, 27, 967, 32), bundleSite("len", 962, 84, 962, 87)},
      {"double to infinity", [inf](const CallStack& c) { return B::enumFromTo_double<Id, Vec>(c, 0.0, inf).sSize(); },
       bundleSite("check", 1023, 27, 1023, 32), bundleSite("len", 1016, 76, 1016, 79)},
      {"double from minus infinity",
       [inf](const CallStack& c) { return B::enumFromTo_double<Id, Vec>(c, -inf, 0.0).sSize(); },
       bundleSite("check", 1023, 27, 1023, 32), bundleSite("len", 1016, 76, 1016, 79)},
      {"double too long", [](const CallStack& c) { return B::enumFromTo_double<Id, Vec>(c, 0.0, 1e19).sSize(); },
       bundleSite("check", 1023, 27, 1023, 32), bundleSite("len", 1016, 76, 1016, 79)},
      {"long double one past the largest hint",
       [](const CallStack& c) { return B::enumFromTo_double<Id, Vec>(c, 0.0L, 9223372036854775805.5L).sSize(); },
       bundleSite("check", 1023, 27, 1023, 32), bundleSite("len", 1016, 76, 1016, 79)},
      {"float past exact counting",
       [](const CallStack& c) { return B::enumFromTo_double<Id, Vec>(c, 0.0f, 2.0e7f).sSize(); },
       bundleSite("check", 1023, 27, 1023, 32), bundleSite("len", 1016, 76, 1016, 79)},
  };
  // The same Case drives two checks: the growing chain first, then the frozen chain.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // pushedChain() gives a caller chain that has not been frozen, so the enumeration's frames are
    // added in front of it.
    const Platform::Error e = chains::raisedBy([&] { (void)c.hint(chains::pushedChain()); });
    EXPECT_EQ(e.message(), "vector too large");
    // The entries are listed innermost first: the two check frames, then this case's check and len
    // sites, then whatever the caller pushed.
    std::vector<Entry> expected = {checkSite("error", 100, 12, 100, 19), checkSite("checkError", 106, 17, 106, 27),
                                   c.check, c.len};
    expected.insert(expected.end(), chains::pushedEntries.begin(), chains::pushedEntries.end());
    EXPECT_EQ(chains::entriesOf(e.callStack()), expected);
    // A frozen caller's chain is carried exactly as it is.
    const CallStack frozen = chains::pushedChain().freeze();
    EXPECT_EQ(chains::entriesOf(chains::raisedBy([&] { (void)c.hint(frozen); }).callStack()), chains::pushedEntries);
  }
  // Stepping never reads the hint.
  auto b = B::enumFromTo_int<Id, Vec>(CallStack(), 0, largest);
  EXPECT_EQ(elemsOf(b.sElems, 3), (std::vector<Int>{0, 1, 2}));
  // This run's count would be 2^64; only its first element is read.
  auto all = B::enumFromTo_int<Id, Vec>(CallStack(), Platform::minInt, largest);
  EXPECT_EQ(elemsOf(all.sElems, 1), (std::vector<Int>{Platform::minInt}));
}

namespace {
// An enumeration that counts how often it is asked for a run.
struct CountingEnum {
  static inline int calls = 0;
  static std::vector<int> enumFromTo(int x, int y) {
    // Each call counts once, however many elements it returns.
    ++calls;
    std::vector<int> out;
    // Inclusive of both ends, as in the built-in runs.
    for (int v = x; v <= y; ++v) out.push_back(v);
    return out;
  }
  static std::vector<int> enumFromThenTo(int x, int x2, int y) {
    ++calls;
    std::vector<int> out;
    // Steps by x2 - x, so 1, 3 up to 9 gives 1, 3, 5, 7, 9.
    for (int v = x; v <= y; v += x2 - x) out.push_back(v);
    return out;
  }
};
}  // namespace

// Building the two bundles calls nothing, and their hints are Unknown because no count is taken in
// advance. Reading b's elements and then its chunks calls enumFromTo once in total, so both
// streams share one list. t is read only after the count is checked.
TEST(BundleEnums, TheElementTypesOwnEnumerationIsAskedOnTheFirstStep) {
  // Reset here because other tests may have left the shared counter above zero.
  CountingEnum::calls = 0;
  auto b = B::enumFromTo<Id, Vec, CountingEnum>(1, 3);
  auto t = B::enumFromThenTo<Id, Vec, CountingEnum>(1, 3, 9);
  EXPECT_EQ(CountingEnum::calls, 0);
  EXPECT_TRUE(b.sSize().isUnknown());
  EXPECT_TRUE(t.sSize().isUnknown());
  EXPECT_EQ(elemsOf(b.sElems), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(elemsOf(sChunks(b)).size(), 3u);
  EXPECT_EQ(CountingEnum::calls, 1) << "listed once, shared by both streams";
  EXPECT_EQ(elemsOf(t.sElems), (std::vector<int>{1, 3, 5, 7, 9}));
}

}  // namespace bundle_enum_test
