// Element access and slicing of boxed arrays with their fixed call-site
// chains (compared as data), and putting arrays together: concatenation, the
// combining instances, failure and the fix point.
#include <Data/Vector.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <Data/List/NonEmpty.hpp>
#include <Data/Semigroup.hpp>
#include <Platform/Context.hpp>
#include <Platform/Error.hpp>

#include "Boxed.hpp"
#include "Chains.hpp"

namespace boxed_access_combine_test {

namespace V = Data::Vector;
using boxed::failing;
using boxed::values;
using chains::Entry;
using Platform::Int;
using Platform::Lazy;

namespace {

// Entry makers, each bound to one module name; a call adds a function name and four position
// numbers, and the expected chains below are built from them and compared entry by entry with what
// a failure carries.
const auto check = chains::siteIn("Data.Vector.Internal.Check");
const auto generic = chains::siteIn("Data.Vector.Generic");
const auto vec = chains::siteIn("Data.Vector");

// Every index failure shares the same check entry; only the checkIndex site and the bottom entry,
// the function that was called, change from case to case, and chains::checkErrorThen turns the
// list into the full expected chain.
std::vector<Entry> indexChain(Entry checkIndex, Entry bottom) {
  return chains::checkErrorThen({check("check", 119, 5, 119, 10), checkIndex, bottom});
}
// Slice failures go through check at another site and then checkSlice, so only the bottom entry,
// the slicing function that was called, varies.
std::vector<Entry> sliceChain(Entry bottom) {
  return chains::checkErrorThen({check("check", 146, 5, 146, 10), generic("checkSlice", 396, 15, 396, 25), bottom});
}

// Builds a fully evaluated array of plain ints through fromList; used where the elements' laziness
// does not matter.
V::Vector<int> ints(std::vector<int> xs) { return V::fromList(xs); }

}  // namespace

// Each case is a label, an action, the expected message and the expected chain; an index message
// reads (position,length) and a slice message reads (start,count,length).
TEST(BoxedAccess, ChecksFailWithTheirMessagesAndFixedChains) {
  const V::Vector<int> three = ints({1, 2, 3});
  const V::Vector<int> none = V::empty<int>();
  using C = Platform::Id;
  // The messages show what each function asks for: last on an empty array indexes at length minus
  // one, hence (-1,0), and init on an empty array slices from 0 with count 0-1, hence (0,-1,0),
  // while tail starts at 1 with the same count.
  chains::expectFailures({
      {"! negative", [&] { (void)V::at(three, -1); }, "index out of bounds (-1,3)",
       indexChain(generic("checkIndex", 245, 11, 245, 21), vec("!", 495, 7, 495, 12))},
      {"! length", [&] { (void)V::at(three, 3); }, "index out of bounds (3,3)",
       indexChain(generic("checkIndex", 245, 11, 245, 21), vec("!", 495, 7, 495, 12))},
      {"head", [&] { (void)V::head(none); }, "index out of bounds (0,0)",
       indexChain(generic("checkIndex", 245, 11, 245, 21), generic("!", 259, 12, 259, 13))},
      {"last", [&] { (void)V::last(none); }, "index out of bounds (-1,0)",
       indexChain(generic("checkIndex", 245, 11, 245, 21), generic("!", 264, 12, 264, 13))},
      {"indexM", [&] { (void)V::indexM<C>(three, 5); }, "index out of bounds (5,3)",
       indexChain(generic("checkIndex", 329, 14, 329, 24), vec("indexM", 550, 10, 550, 18))},
      {"headM", [&] { (void)V::headM<C>(none); }, "index out of bounds (0,0)",
       indexChain(generic("checkIndex", 329, 14, 329, 24), generic("indexM", 335, 11, 335, 17))},
      {"lastM", [&] { (void)V::lastM<C>(none); }, "index out of bounds (-1,0)",
       indexChain(generic("checkIndex", 329, 14, 329, 24), generic("indexM", 341, 11, 341, 17))},
      {"slice", [&] { (void)V::slice(1, 2, V::take(2, three)); }, "invalid slice (1,2,2)",
       sliceChain(vec("slice", 592, 9, 592, 16))},
      {"slice negative", [&] { (void)V::slice(-1, 0, three); }, "invalid slice (-1,0,3)",
       sliceChain(vec("slice", 592, 9, 592, 16))},
      {"init", [&] { (void)V::init(none); }, "invalid slice (0,-1,0)", sliceChain(generic("slice", 402, 10, 402, 15))},
      {"tail", [&] { (void)V::tail(none); }, "invalid slice (1,-1,0)", sliceChain(generic("slice", 408, 10, 408, 15))},
  });
}

// The unchecked forms are for positions known to be in the array; one that
// is not fails as the checked form does, with only the module's own entry as
// its chain, and nothing outside the array is read.
TEST(BoxedAccess, UncheckedFormsOutsideTheArrayFailInsteadOfReading) {
  // The three elements 1, 2, 3 sit at offset 1 in a five-slot storage, so positions 3 and -1 would
  // still land inside the storage; a failure there shows the checks use the slice's own length,
  // not the storage's size.
  const V::Vector<int> three = V::slice(1, 3, ints({0, 1, 2, 3, 4}));
  const V::Vector<int> none = V::empty<int>();
  using C = Platform::Id;
  // The unchecked forms' chains stop after checkIndex or checkSlice, with no entry for the public
  // function, unlike the chains in the test above.
  const auto index = chains::checkErrorThen({check("check", 119, 5, 119, 10), generic("checkIndex", 245, 11, 245, 21)});
  const auto indexM = chains::checkErrorThen({check("check", 119, 5, 119, 10), generic("checkIndex", 329, 14, 329, 24)});
  const auto slice = chains::checkErrorThen({check("check", 146, 5, 146, 10), generic("checkSlice", 396, 15, 396, 25)});
  // Take and drop turn into slices: unsafeTake(4) asks (0,4,3), unsafeDrop(4) asks start 4 with
  // count 3-4 = -1, and unsafeDrop(-1) asks start -1 with count 3-(-1) = 4.
  chains::expectFailures({
      {"unsafeIndex length", [&] { (void)V::unsafeIndex(three, 3); }, "index out of bounds (3,3)", index},
      {"unsafeIndex negative", [&] { (void)V::unsafeIndex(three, -1); }, "index out of bounds (-1,3)", index},
      {"unsafeHead", [&] { (void)V::unsafeHead(none); }, "index out of bounds (0,0)", index},
      {"unsafeLast", [&] { (void)V::unsafeLast(none); }, "index out of bounds (-1,0)", index},
      {"unsafeIndexM", [&] { (void)V::unsafeIndexM<C>(three, 5); }, "index out of bounds (5,3)", indexM},
      {"unsafeHeadM", [&] { (void)V::unsafeHeadM<C>(none); }, "index out of bounds (0,0)", indexM},
      {"unsafeLastM", [&] { (void)V::unsafeLastM<C>(none); }, "index out of bounds (-1,0)", indexM},
      {"unsafeSlice", [&] { (void)V::unsafeSlice(2, 2, three); }, "invalid slice (2,2,3)", slice},
      {"unsafeSlice negative", [&] { (void)V::unsafeSlice(-1, 1, three); }, "invalid slice (-1,1,3)", slice},
      {"unsafeTake", [&] { (void)V::unsafeTake(4, three); }, "invalid slice (0,4,3)", slice},
      {"unsafeDrop", [&] { (void)V::unsafeDrop(4, three); }, "invalid slice (4,-1,3)", slice},
      {"unsafeDrop negative", [&] { (void)V::unsafeDrop(-1, three); }, "invalid slice (-1,4,3)", slice},
      {"unsafeInit", [&] { (void)V::unsafeInit(none); }, "invalid slice (0,-1,0)", slice},
      {"unsafeTail", [&] { (void)V::unsafeTail(none); }, "invalid slice (1,-1,0)", slice},
  });
  // In range they are the checked forms' results, sharing v's storage.
  EXPECT_EQ(V::unsafeIndex(three, 2).get(), 3);
  // The last of 1, 2, 3 is 3, read through the shared storage at offset 1 + 2.
  EXPECT_EQ(V::unsafeLast(three).get(), 3);
  // Dropping exactly the length is in range and gives the empty array, not a failure.
  EXPECT_EQ(values(V::unsafeDrop(3, three)), std::vector<int>{});
  EXPECT_EQ(values(V::unsafeTail(three)), (std::vector<int>{2, 3}));
  // A slice's offset counts from the start of the storage: three's offset 1 plus the slice start 1
  // gives 2.
  EXPECT_EQ(V::unsafeSlice(1, 2, three).offset, 2);
}

TEST(BoxedAccess, SlicesShareStorageAndClamp) {
  // take and drop clamp rather than fail: a negative count takes nothing or drops nothing, and a
  // count past the length takes everything.
  const V::Vector<int> v = ints({1, 2, 3, 4});
  EXPECT_TRUE(V::null(V::empty<int>()));
  EXPECT_TRUE(V::null(V::slice(4, 0, v)));
  EXPECT_FALSE(V::atMaybe(v, -1).has_value());
  EXPECT_EQ(V::atMaybe(v, 3)->get(), 4);
  EXPECT_TRUE(V::null(V::take(-5, v)));
  EXPECT_EQ(values(V::take(9, v)), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(values(V::drop(-5, v)), (std::vector<int>{1, 2, 3, 4}));
  const auto [front, back] = V::splitAt(0, v);
  EXPECT_TRUE(V::null(front));
  EXPECT_EQ(V::length(back), 4);
  // Two tails and one drop of 2 give the same window over the same storage, and the data pointer
  // shows that no copy was made.
  const V::Vector<int> tt = V::tail(V::tail(v));
  const V::Vector<int> d2 = V::drop(2, v);
  EXPECT_EQ(tt.offset, d2.offset);
  EXPECT_EQ(tt.length, d2.length);
  EXPECT_EQ(tt.array.data(), v.array.data());
  EXPECT_FALSE(V::uncons(V::empty<int>()).has_value());
  EXPECT_FALSE(V::unsnoc(V::empty<int>()).has_value());
  // A single element splits into that element and an empty rest.
  const auto one = V::uncons(V::singleton(7));
  ASSERT_TRUE(one.has_value());
  EXPECT_EQ(one->first.get(), 7);
  EXPECT_TRUE(V::null(one->second));
}

TEST(BoxedAccess, TakingAnElementOutDoesNotEvaluateIt) {
  // The second element raises if it is ever used, so each call below passes only if it hands the
  // element out without evaluating it.
  const V::Vector<int> v = V::fromList({Lazy<int>::value(1), failing("e")});
  // Out without a use: no error.
  (void)V::atMaybe(v, 1);
  (void)V::indexM<Platform::Id>(v, 1);
  (void)V::unsnoc(v);
  (void)V::slice(1, 1, v);
  // Used: the element's own error.
  EXPECT_THROW((void)V::at(v, 1).get(), std::runtime_error);
  EXPECT_THROW((void)V::last(v).get(), std::runtime_error);
  // unsnoc's first part is every element but the last, so its length is 1 without either element
  // being used.
  EXPECT_EQ(V::unsnoc(v)->first.length, 1);
}

TEST(BoxedCombine, ConcatenationsAllocateOnceOverFreshStorage) {
  const V::Vector<int> v = ints({1, 2});
  const std::vector<V::Vector<int>> none;
  // An empty list of arrays concatenates to the empty array, through both concat and mconcat.
  EXPECT_TRUE(V::null(V::concat(none)));
  EXPECT_TRUE(V::null(V::mconcat(none)));
  EXPECT_TRUE(V::null(V::concat(std::vector{V::empty<int>(), V::empty<int>()})));
  EXPECT_EQ(values(V::concat(std::vector{v, ints({3}), v})), (std::vector<int>{1, 2, 3, 1, 2}));
  EXPECT_EQ(values(V::mconcat(std::vector{v, v})), (std::vector<int>{1, 2, 1, 2}));

  // Even when one side is empty, the result gets storage of its own: the data pointers must differ
  // from v's.
  for (const V::Vector<int>& w : {V::combine(V::empty<int>(), v), V::combine(v, V::empty<int>()),
                                  V::combine(V::mempty<int>(), v), Data::Semigroup::combine(v, V::mempty<int>())}) {
    EXPECT_EQ(values(w), (std::vector<int>{1, 2}));
    EXPECT_NE(w.array.data(), v.array.data());
  }
  // sconcat of a single array still copies it into fresh storage.
  const V::Vector<int> copy = V::sconcat(Data::List::NonEmpty::NonEmpty<V::Vector<int>>(v, {}));
  EXPECT_EQ(values(copy), (std::vector<int>{1, 2}));
  EXPECT_NE(copy.array.data(), v.array.data());
  EXPECT_EQ(values(V::stimes(3, v)), (std::vector<int>{1, 2, 1, 2, 1, 2}));
  // A repeat count of zero is refused with an error rather than giving the empty array.
  EXPECT_THROW((void)V::stimes(0, v), Platform::Error);
  // Repetition doubles: a count near the largest Int over an empty array is
  // a few dozen appends.
  EXPECT_EQ(V::length(V::stimes(std::numeric_limits<Int>::max(), V::empty<int>())), 0);

  // cons and snoc leave their element unevaluated.
  const V::Vector<int> c = V::snoc(V::cons(failing("x"), v), failing("y"));
  // Four elements result; only the one at position 1, the original first element, is used, so the
  // two failing ones at the ends never raise.
  EXPECT_EQ(V::length(c), 4);
  EXPECT_EQ(V::at(c, 1).get(), 1);
}

// A result one longer than an input, or as long as two inputs, whose length
// wraps past the largest Int raises the size overflow with the wrapped total
// before anything is allocated. The inputs are records that claim such a
// length over no storage: nothing may read them.
TEST(BoxedCombine, TotalsPastTheLargestIntRaiseTheSizeOverflow) {
  // A record that claims length n with an empty storage behind it; any read through it would go
  // out of bounds, so each operation must fail on the size alone.
  const auto claiming = [](Int n) { return V::Vector<int>{0, n, V::Array<int>{}}; };
  const V::Vector<int> huge = claiming(std::numeric_limits<Int>::max());
  const auto add = [](int a, int b) { return a + b; };
  const auto addAt = [](Int, int a, int b) { return a + b; };
  // One past the largest Int wraps to the smallest, which the message prints; cons, snoc, <> and
  // every scan add exactly one to the largest Int.
  const std::string wrapsToMin = "Data.Vector.Fusion.Bundle.Size.checkedAdd: overflow: -9223372036854775808";
  const std::vector<Entry> chain = {chains::arraycoreSite("error", "Data.Vector.Fusion.Bundle.Size", 59, 7, 59, 12)};
  // For ++ the total is 3 + (max - 1) = max + 2, which wraps to min + 1, the other message below.
  chains::expectFailures({
      {"cons", [&] { (void)V::cons(1, huge); }, wrapsToMin, chain},
      {"snoc", [&] { (void)V::snoc(huge, 1); }, wrapsToMin, chain},
      {"++", [&] { (void)V::append(claiming(3), claiming(std::numeric_limits<Int>::max() - 1)); },
       "Data.Vector.Fusion.Bundle.Size.checkedAdd: overflow: -9223372036854775807", chain},
      {"<>", [&] { (void)Data::Semigroup::combine(huge, claiming(1)); }, wrapsToMin, chain},
      {"scanl", [&] { (void)V::scanl(add, 0, huge); }, wrapsToMin, chain},
      {"scanl'", [&] { (void)V::scanlPrime(add, 0, huge); }, wrapsToMin, chain},
      {"iscanl", [&] { (void)V::iscanl(addAt, 0, huge); }, wrapsToMin, chain},
      {"iscanl'", [&] { (void)V::iscanlPrime(addAt, 0, huge); }, wrapsToMin, chain},
      {"scanr", [&] { (void)V::scanr(add, 0, huge); }, wrapsToMin, chain},
      {"scanr'", [&] { (void)V::scanrPrime(add, 0, huge); }, wrapsToMin, chain},
      {"iscanr", [&] { (void)V::iscanr(addAt, 0, huge); }, wrapsToMin, chain},
      {"iscanr'", [&] { (void)V::iscanrPrime(addAt, 0, huge); }, wrapsToMin, chain},
  });
}

TEST(BoxedCombine, FailGivesTheEmptyArrayWithoutLookingAtItsMessage) {
  // The message raises as soon as it is evaluated, so the check passes only if fail never reads
  // it.
  const Lazy<std::string> message =
      Lazy<std::string>::defer([]() -> std::string { throw std::runtime_error("message"); });
  EXPECT_TRUE(V::null(V::fail<int>(message)));
}

TEST(BoxedCombine, FixPointAppliesTheFunctionOncePerUsedElement) {
  int calls = 0;
  // calls counts applications of the function: one when the result is built, and three in all once
  // every element has been read through values.
  const V::Vector<int> r = V::mfix<int>([&](const Lazy<int>&) {
    ++calls;
    return ints({1, 2, 3});
  });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(values(r), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(calls, 3);

  // A function that ignores its argument and gives the empty array yields the empty array.
  const V::Vector<int> none = V::mfix<int>([](const Lazy<int>&) { return V::empty<int>(); });
  EXPECT_TRUE(V::null(none));

  // An element that is its own argument depends on itself: using it raises.
  const V::Vector<int> self = V::mfix<int>([](const Lazy<int>& x) { return V::singleton(x); });
  EXPECT_EQ(V::length(self), 1);
  EXPECT_THROW((void)V::head(self).get(), std::exception);
}

RC_GTEST_PROP(BoxedCombine, AppendIsAssociativeWithTheEmptyArrayAsUnit,
              (std::vector<int> a, std::vector<int> b, std::vector<int> c)) {
  // rapidcheck supplies three random int lists; the properties compare contents, not storage.
  const V::Vector<int> x = V::fromList(a), y = V::fromList(b), z = V::fromList(c);
  RC_ASSERT(values(V::combine(V::combine(x, y), z)) == values(V::combine(x, V::combine(y, z))));
  RC_ASSERT(values(V::combine(V::mempty<int>(), x)) == a);
  RC_ASSERT(values(V::combine(x, V::mempty<int>())) == a);
  // mconcat of three arrays agrees with appending them nested to the right.
  RC_ASSERT(values(V::mconcat(std::vector{x, y, z})) == values(V::combine(x, V::combine(y, z))));
}

}  // namespace boxed_access_combine_test
