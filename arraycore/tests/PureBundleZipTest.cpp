// The plain-function zips of pure bundles: over plain elements they compute
// f as they step, over deferred elements they yield deferred applications
// that the zip never calls, their chunks carry f unapplied for the target's
// slots, and their steps are those of the bundle layer's lockstep machine.
#include <Data/Vector/Fusion/Bundle.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <Data/Vector.hpp>
#include <Data/Vector/Generic.hpp>
#include <Platform/Error.hpp>

#include "AllocCount.hpp"
#include "Recording.hpp"
#include "Streams.hpp"

namespace pure_bundle_zip_test {

namespace FB = Data::Vector::Fusion::Bundle;
namespace SZ = Data::Vector::Fusion::Bundle::Size;
using Platform::Id;
using Platform::Int;
using Platform::Lazy;
using streams::elemsOf;
using streams::logged;
using Vec = recording::Vec<int>;
using Script = std::vector<std::optional<int>>;

namespace {

// The plain-function zip of as many bundles as given.
template <class F, class... Bs>
auto zipWithN(F f, const Bs&... bs) {
  constexpr std::size_t n = sizeof...(Bs);
  if constexpr (n == 2) return FB::zipWith(f, bs...);
  if constexpr (n == 3) return FB::zipWith3(f, bs...);
  if constexpr (n == 4) return FB::zipWith4(f, bs...);
  if constexpr (n == 5) return FB::zipWith5(f, bs...);
  if constexpr (n == 6) return FB::zipWith6(f, bs...);
}

// The monadic zip of the same arity at Id, whose combining gives f's value.
template <class F, class... Bs>
auto monadicZipN(F f, const Bs&... bs) {
  namespace M = Data::Vector::Fusion::Bundle::Monadic;
  auto g = [f](const auto&... x) { return f(x...); };
  constexpr std::size_t n = sizeof...(Bs);
  if constexpr (n == 2) return M::zipWithM(g, bs...);
  if constexpr (n == 3) return M::zipWith3M(g, bs...);
  if constexpr (n == 4) return M::zipWith4M(g, bs...);
  if constexpr (n == 5) return M::zipWith5M(g, bs...);
  if constexpr (n == 6) return M::zipWith6M(g, bs...);
}

// The digits of the arguments in order: f's arguments arrive in input order.
struct Digits {
  std::shared_ptr<int> calls;
  template <class... X>
  int operator()(X... x) const {
    ++*calls;
    int out = 0;
    ((out = out * 10 + x), ...);
    return out;
  }
};

// Input k of a zip: 3 + k elements (so the first input is the shortest),
// each k + 1, deferred or not.
template <bool Deferred, std::size_t K>
auto input() {
  if constexpr (Deferred)
    return streams::bundleOf<recording::Vec<Lazy<int>>, Lazy<int>>(
        std::vector<Lazy<int>>(3 + K, Lazy<int>::value(int(K) + 1)), SZ::Unknown());
  else
    return streams::bundleOf<Vec>(std::vector<int>(3 + K, int(K) + 1), SZ::Unknown());
}

// What a slot of a deferred-slot family holds for a chunk of the zip: the
// chunk's function applied to its elements, deferred.
template <class Chunk>
Lazy<int> slotOf(const Chunk& c) {
  return Data::Vector::Generic::Base::applyToSlot<Lazy<int>>(*c.f, c.x);
}

// For the zip of N inputs of deferred elements: f is never called while the
// result is stepped or counted, every element calls it on its first use only,
// and the chunk stream holds applications of its own.
template <std::size_t... K>
void checkDeferred(std::index_sequence<K...>) {
  constexpr std::size_t n = sizeof...(K);
  auto calls = std::make_shared<int>(0);
  auto z = zipWithN(Digits{calls}, input<true, K>()...);
  static_assert(std::is_same_v<typename decltype(z)::Elem, Lazy<int>>);

  const auto es = elemsOf(z.sElems);
  EXPECT_EQ(FB::length(z), 3) << "counted from the chunks";
  EXPECT_EQ(*calls, 0) << n << " inputs: stepping and counting call nothing";
  ASSERT_EQ(es.size(), 3u);
  int expected = 0;
  for (std::size_t k = 0; k < n; ++k) expected = expected * 10 + int(k) + 1;
  EXPECT_EQ(es[1].get(), expected);
  EXPECT_EQ(es[1].get(), expected);
  EXPECT_EQ(*calls, 1) << "one call, on first use";

  const auto zc = sChunks(z);  // the chunks point into their stream
  const auto cs = elemsOf(zc);
  ASSERT_EQ(cs.size(), 3u);
  EXPECT_EQ(slotOf(cs[1]).get(), expected);
  EXPECT_EQ(*calls, 2) << "the chunk stream's own application";
}

// For the zip of N inputs of plain elements: each step that completes a
// position calls f once and yields its value; the chunk stream calls nothing
// until a slot applies it.
template <std::size_t... K>
void checkComputed(std::index_sequence<K...>) {
  constexpr std::size_t n = sizeof...(K);
  auto calls = std::make_shared<int>(0);
  auto z = zipWithN(Digits{calls}, input<false, K>()...);
  static_assert(std::is_same_v<typename decltype(z)::Elem, int>);

  int expected = 0;
  for (std::size_t k = 0; k < n; ++k) expected = expected * 10 + int(k) + 1;
  EXPECT_EQ(elemsOf(z.sElems), std::vector<int>(3, expected));
  EXPECT_EQ(*calls, 3) << n << " inputs: one call per element, as stepped";
  const auto zc = sChunks(z);  // the chunks point into their stream
  const auto cs = elemsOf(zc);
  ASSERT_EQ(cs.size(), 3u);
  EXPECT_EQ(FB::length(z), 3);
  EXPECT_EQ(*calls, 3) << "stepping the chunks and counting call nothing";
  EXPECT_EQ(slotOf(cs[1]).get(), expected);
  EXPECT_EQ(*calls, 4);
}

// For the zip of N inputs with an f that always fails. Over deferred
// elements the result is stepped to its end without failing, and each element
// raises f's error when used, and again at every later use. Over plain
// elements the step that completes the first position raises it; counting
// from an exact hint steps nothing.
template <std::size_t... K>
void checkFailingF(std::index_sequence<K...>) {
  auto calls = std::make_shared<int>(0);
  auto fails = [calls](const auto&...) -> int {
    ++*calls;
    Platform::raise("f failed", Platform::CallStack());
  };
  using LVec = recording::Vec<Lazy<int>>;
  auto z = zipWithN(fails, streams::bundleOf<LVec, Lazy<int>>({Lazy<int>::value(1), Lazy<int>::value(2)},
                                                              SZ::Exact(Int{2 + int(K)}))...);
  const auto es = elemsOf(z.sElems);
  EXPECT_EQ(es.size(), 2u);
  EXPECT_EQ(FB::length(z), 2);
  EXPECT_EQ(*calls, 0);
  EXPECT_THROW((void)es[0].get(), Platform::Error);
  EXPECT_THROW((void)es[0].get(), Platform::Error);
  EXPECT_EQ(*calls, 1) << "the stored error is raised again, f is not called again";

  auto plain = zipWithN(fails, streams::bundleOf<Vec>({1, 2}, SZ::Exact(Int{2 + int(K)}))...);
  EXPECT_EQ(FB::length(plain), 2);
  EXPECT_EQ(*calls, 1);
  EXPECT_THROW((void)elemsOf(plain.sElems), Platform::Error);
  EXPECT_EQ(*calls, 2) << "raised by the first complete position";
}

// check(std::make_index_sequence<N>()) for every zip arity N, 2 to 6.
template <class Check>
void forEveryArity(Check check) {
  check(std::make_index_sequence<2>());
  check(std::make_index_sequence<3>());
  check(std::make_index_sequence<4>());
  check(std::make_index_sequence<5>());
  check(std::make_index_sequence<6>());
}

}  // namespace

TEST(PureBundleZips, OverDeferredElementsElementsAreDeferredApplicationsTheZipNeverCalls) {
  forEveryArity([](auto arity) { checkDeferred(arity); });
}

TEST(PureBundleZips, OverPlainElementsElementsAreComputedAsTheZipSteps) {
  forEveryArity([](auto arity) { checkComputed(arity); });
}

TEST(PureBundleZips, AFunctionThatAlwaysFailsFailsOnlyWhereAnElementIsUsedOrComputed) {
  forEveryArity([](auto arity) { checkFailingF(arity); });
}

TEST(PureBundleZips, DeferredInputElementsAreUsedOnlyWhereFUsesThem) {
  using LVec = recording::Vec<Lazy<int>>;
  auto bad = Lazy<int>::defer([]() -> int { Platform::raise("bad element", Platform::CallStack()); });
  auto a = streams::bundleOf<LVec, Lazy<int>>({Lazy<int>::value(1), bad, Lazy<int>::value(3)}, SZ::Exact(Int{3}));
  auto b = streams::bundleOf<LVec, Lazy<int>>({Lazy<int>::value(10), Lazy<int>::value(20), Lazy<int>::value(30)},
                                              SZ::Exact(Int{3}));
  const auto es = elemsOf(FB::zipWith([](int x, int y) { return x + y; }, a, b).sElems);
  ASSERT_EQ(es.size(), 3u);
  EXPECT_EQ(es[0].get(), 11);
  EXPECT_THROW((void)es[1].get(), Platform::Error);
  EXPECT_EQ(es[2].get(), 33);
  // A function that takes its first argument deferred and ignores it.
  const auto ys = elemsOf(FB::zipWith([](const Lazy<int>&, int y) { return y; }, a, b).sElems);
  EXPECT_EQ(ys[1].get(), 20);
}

TEST(PureBundleZips, ABoxedArrayStoresTheApplicationsUnevaluated) {
  using BV = Data::Vector::Vector<int>;
  auto calls = std::make_shared<int>(0);
  auto z = FB::zipWith3(Digits{calls}, FB::fromList<BV>({1, 2}), FB::fromList<BV>({3, 4}), FB::fromList<BV>({5, 6, 7}));
  const BV v = Data::Vector::Generic::unstream(z);
  EXPECT_EQ(*calls, 0);
  EXPECT_EQ(Data::Vector::at(v, 1).get(), 246);
  EXPECT_EQ(Data::Vector::at(v, 1).get(), 246);
  EXPECT_EQ(*calls, 1) << "only the slot read, once";
  // A strict array computes each element as it is written.
  const Vec w = Data::Vector::Generic::unstream<Vec>(z);
  EXPECT_EQ(w.toStd(), (std::vector<int>{135, 246}));
  EXPECT_EQ(*calls, 3);
}

RC_GTEST_PROP(PureBundleZipLaws, StepsAndValuesAreThoseOfTheLockstepMachine, ()) {
  // Six scripts with random skips; each zip arity over the first N of them
  // steps its inputs as the bundle layer's machine at Id does, and its
  // elements are that machine's values.
  std::array<Script, 6> scripts;
  for (auto& s : scripts) {
    // -1 stands for a skip.
    for (int x : *rc::gen::container<std::vector<int>>(rc::gen::inRange(-1, 10)))
      s.push_back(x < 0 ? std::nullopt : std::optional<int>(x));
  }
  auto add = [](const auto&... x) { return (x + ...); };
  auto check = [&](auto... k) {
    auto pureLog = std::make_shared<std::string>(), monadicLog = std::make_shared<std::string>();
    const auto p = elemsOf(zipWithN(add, logged(scripts[decltype(k)::value], pureLog, char('a' + decltype(k)::value))...).sElems);
    const auto m =
        elemsOf(monadicZipN(add, logged(scripts[decltype(k)::value], monadicLog, char('a' + decltype(k)::value))...).sElems);
    RC_ASSERT(*pureLog == *monadicLog);
    RC_ASSERT(p.size() == m.size());
    for (std::size_t i = 0; i < p.size(); ++i) RC_ASSERT(p[i] == m[i]);
  };
  using std::integral_constant;
  check(integral_constant<int, 0>{}, integral_constant<int, 1>{});
  check(integral_constant<int, 0>{}, integral_constant<int, 1>{}, integral_constant<int, 2>{});
  check(integral_constant<int, 0>{}, integral_constant<int, 1>{}, integral_constant<int, 2>{}, integral_constant<int, 3>{});
  check(integral_constant<int, 0>{}, integral_constant<int, 1>{}, integral_constant<int, 2>{}, integral_constant<int, 3>{},
        integral_constant<int, 4>{});
  check(integral_constant<int, 0>{}, integral_constant<int, 1>{}, integral_constant<int, 2>{}, integral_constant<int, 3>{},
        integral_constant<int, 4>{}, integral_constant<int, 5>{});
}

TEST(PureBundleZips, TupleZipsPairTheElementsUnexamined) {
  auto log = std::make_shared<std::string>();
  const auto z = FB::zip(logged({1, 2}, log, 'a', SZ::Exact(Int{2})), logged({10}, log, 'b', SZ::Max(Int{3})));
  EXPECT_EQ(elemsOf(z.sElems), (std::vector<std::pair<int, int>>{{1, 10}}));
  EXPECT_EQ(*log, "abab") << "a's second element is pulled, then b ends";
  EXPECT_EQ(SZ::show(FB::size(z)), "Max 2");
  const auto z6 = FB::zip6(streams::bundleOf<Vec>({1}, SZ::Exact(Int{1})), streams::bundleOf<Vec>({2}, SZ::Exact(Int{1})),
                           streams::bundleOf<Vec>({3}, SZ::Exact(Int{1})), streams::bundleOf<Vec>({4}, SZ::Exact(Int{1})),
                           streams::bundleOf<Vec>({5}, SZ::Exact(Int{1})), streams::bundleOf<Vec>({6}, SZ::Max(Int{1})));
  EXPECT_EQ(elemsOf(z6.sElems), (std::vector<std::tuple<int, int, int, int, int, int>>{{1, 2, 3, 4, 5, 6}}));
  EXPECT_EQ(SZ::show(FB::size(z6)), "Max 1");
}

// Pipelines of plain elements compute as they step: building them and
// folding them allocates nothing, however long the input.
TEST(PureBundleZips, PipelinesOfPlainElementsAllocateNothing) {
  const auto v = recording::fromStd<double, false>(std::vector<double>(4096, 0.5));
  const auto plus = [](double a, double x) { return a + x; };
  const std::size_t before = alloccount::allocations();
  const double zipped = FB::foldlPrime(
      plus, 0.0,
      FB::map([](double x) { return x * 4.0; },
              FB::zipWith([](double x, double y) { return x * y; }, FB::fromVector(v), FB::fromVector(v))));
  const double kept = FB::foldlPrime(
      plus, 0.0, FB::filter([](double x) { return x > 1.0; }, FB::map([](double x) { return x * 3.0; }, FB::fromVector(v))));
  EXPECT_EQ(alloccount::allocations() - before, 0u);
  EXPECT_EQ(zipped, 4096.0);
  EXPECT_EQ(kept, 6144.0);
}

}  // namespace pure_bundle_zip_test
