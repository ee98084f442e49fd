// The instances for optional values, identity and tagged wrappers, proxies
// and functions.
#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

#include <Data/Function.hpp>
#include <Data/Functor/Identity.hpp>
#include <Data/Maybe.hpp>
#include <Data/Proxy.hpp>
#include <Data/Tagged.hpp>
#include <Data/Unisect.hpp>

#include "Support.hpp"

namespace single_instance_test {

using namespace unisecttest;
namespace U = Data::Unisect;
using Data::Function::Fn;
using Data::Functor::Identity::Identity;
using Data::Maybe::Just;
using Data::Maybe::Maybe;
using Data::Maybe::MaybeK;
using Data::Proxy::Proxy;
using Data::Proxy::ProxyK;
using Platform::Unit;

namespace {
// none is the shared Nothing used on either side of the cases below.
const Maybe<int> none;
// failing is a Just whose element throws "boom" only when read, so tests can show which operations
// never look at elements.
Maybe<int> failing() { return Maybe<int>(boom()); }
}  // namespace

TEST(MaybeInstance, AlignCoversEitherSide) {
  struct Case {
    Maybe<int> a, b;
    Maybe<TI> want;
  };
  // align gives Nothing only when both inputs are Nothing; otherwise the present sides decide the
  // tag.
  for (const Case& c : {Case{none, Just(1), Just(TI(That(1)))}, Case{Just(1), none, Just(TI(This(1)))},
                        Case{none, none, Maybe<TI>()}, Case{Just(1), Just(2), Just(TI(1, 2))}})
    EXPECT_EQ(U::align(c.a, c.b), c.want);
  // The elements are not examined.
  EXPECT_TRUE(U::align(failing(), failing()).isJust());
  int calls = 0;
  // alignWith defers the call: calls is still 0 after the result is built, and fromJust then runs
  // it on These(1, 2).
  auto w = U::alignWith(
      [&calls](const TI& t) {
        ++calls;
        return t.isThese();
      },
      Just(1), Just(2));
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(w.fromJust());
  // The index of an optional value is Unit; Nothing against Just(3) is That 3, which has no here
  // side, giving Just(false).
  EXPECT_EQ(U::ialignWith([](Unit, const TI& t) { return t.hasHere(); }, none, Just(3)), Just(false));
  EXPECT_TRUE((U::nil<MaybeK, int>().isNothing()));
}

TEST(MaybeInstance, ZipStopsAtTheFirstNothing) {
  EXPECT_EQ(U::zip(Just(1), Just('a')), Just(std::pair(1, 'a')));
  EXPECT_TRUE(U::zip(none, Just('a')).isNothing());
  EXPECT_TRUE(U::zip(Just(1), Maybe<char>()).isNothing());
  EXPECT_EQ(U::zipWith([](int x, int y) { return x - y; }, Just(5), Just(2)), Just(3));
  EXPECT_EQ(U::izipWith([](Unit, int x, int y) { return x * y; }, Just(5), Just(2)), Just(10));
  // The pair of two failing elements can be made; only its components fail.
  auto z = U::zip(failing(), failing());
  EXPECT_TRUE(z.isJust());
  EXPECT_THROW((void)z.fromJust(), std::runtime_error);
  // repeat and irepeat of an optional value give one Just, irepeat calling its function with Unit.
  EXPECT_EQ(U::repeat<MaybeK>(4), Just(4));
  EXPECT_EQ(U::irepeat<MaybeK>([](Unit) { return 7; }), Just(7));
}

TEST(MaybeInstance, UnalignAndUnzipSplitTheSides) {
  EXPECT_EQ(U::unalign(Just(TI(1, 2))), std::pair(Just(1), Just(2)));
  EXPECT_EQ(U::unalign(Just(TI(This(1)))), std::pair(Just(1), none));
  EXPECT_EQ(U::unalign(Just(TI(That(2)))), std::pair(none, Just(2)));
  EXPECT_EQ(U::unalign(Maybe<TI>()), std::pair(none, none));
  int calls = 0;
  auto split = [&calls](int c) {
    ++calls;
    return TI(c, -c);
  };
  // unalignWith runs split once for the single element, though both halves are compared.
  EXPECT_EQ(U::unalignWith(split, Just(3)), std::pair(Just(3), Just(-3)));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(U::unzip(Just(std::pair(1, 2))), std::pair(Just(1), Just(2)));
  EXPECT_EQ(U::unzip(Maybe<std::pair<int, int>>()), std::pair(none, none));
  calls = 0;
  // unzipWith is deferred too: nothing runs until an element is read, and reading r then l still
  // calls the function once, so both halves share one pair.
  auto [l, r] = U::unzipWith(
      [&calls](int c) {
        ++calls;
        return std::pair(c, c + 1);
      },
      Just(1));
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(r.fromJust(), 2);
  EXPECT_EQ(l.fromJust(), 1);
  EXPECT_EQ(calls, 1);
}

TEST(IdentityInstance, CombinesTheWrappedValues) {
  // Both sides of an Identity are always present, so the tag is These and the result is 1 * 10 +
  // 2.
  auto w = U::alignWith([](const TI& t) { return t.here() * 10 + t.there(); }, Identity(1), Identity(2));
  EXPECT_EQ(w.runIdentity.get(), 12);
  EXPECT_EQ(U::unzip(Identity(std::pair(1, 2))), std::pair(Identity(1), Identity(2)));
  EXPECT_EQ(U::zip(Identity(1), Identity('x')), Identity(std::pair(1, 'x')));
  EXPECT_EQ(U::izipWith([](Unit, int a, int b) { return a + b; }, Identity(1), Identity(2)), Identity(3));
  // Nothing is examined: failing values pass through.
  auto u = U::unzip(Identity<std::pair<int, int>>(boom<std::pair<int, int>>()));
  EXPECT_THROW((void)u.first.runIdentity.get(), std::runtime_error);
}

TEST(ProxyInstance, IgnoresItsArguments) {
  // A Proxy carries no value, so only the result type changes: align yields a Proxy of These<int,
  // char>, and repeat drops its 1.
  auto t = U::align(Proxy<int>{}, Proxy<char>{});
  EXPECT_TRUE((std::is_same_v<decltype(t), Proxy<These<int, char>>>));
  EXPECT_EQ(U::unalign(Proxy<TI>{}), std::pair(Proxy<int>{}, Proxy<int>{}));
  EXPECT_EQ(U::unzip(Proxy<std::pair<int, char>>{}), std::pair(Proxy<int>{}, Proxy<char>{}));
  EXPECT_EQ(U::repeat<ProxyK>(1), Proxy<int>{});
}

TEST(FunctionInstance, CombinesPointwise) {
  auto plus1 = Fn<int, int>::of([](int x) { return x + 1; });
  auto twice = Fn<int, int>::of([](int x) { return x * 2; });
  // Functions combine at the argument: at 3, plus1 gives 4 and twice gives 6, so align is These(4,
  // 6) and zipWith gives 4 - 6.
  EXPECT_EQ(U::align(plus1, twice)(3), TI(4, 6));
  EXPECT_EQ(U::zip(plus1, twice)(3), std::pair(4, 6));
  EXPECT_EQ(U::zipWith([](int a, int b) { return a - b; }, plus1, twice)(3), -2);
  // The index of a function is its argument, so izipWith gives 3 * 100 + 4 + 6 and ialignWith
  // gives 3 + 4.
  EXPECT_EQ(U::izipWith([](int x, int a, int b) { return x * 100 + a + b; }, plus1, twice)(3), 310);
  EXPECT_EQ(U::ialignWith([](int x, const TI& t) { return x + t.here(); }, plus1, twice)(3), 7);
  auto g = [](int x) { return x * x; };
  // irepeat uses its function as the result, squaring 5; repeat ignores the argument and returns
  // 9.
  EXPECT_EQ(U::irepeat<Data::Function::FunctionK<int>>(g)(5), 25);
  EXPECT_EQ(U::repeat<Data::Function::FunctionK<int>>(9)(5), 9);
  // Each application is deferred: a failing side fails only when used.
  auto bad = Fn<int, int>::of([](int) -> int { throw std::runtime_error("boom"); });
  // At 1 the tag is These(2, failing side); only reading there throws.
  auto t = U::align(plus1, bad)(1);
  EXPECT_EQ(t.here(), 2);
  EXPECT_THROW((void)t.there(), std::runtime_error);
}

}  // namespace single_instance_test
