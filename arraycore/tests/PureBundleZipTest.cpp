// The plain-function zips of pure bundles: their elements are deferred
// applications that the zip never calls, and their steps are those of the
// bundle layer's lockstep machine.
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

#include "Recording.hpp"
#include "Streams.hpp"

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

// For the zip of N inputs, input k yielding k+1, k+1, ...: f is never called
// while the result is stepped or counted, every element calls it on its
// first use only, and the chunk stream holds applications of its own.
template <std::size_t... K>
void checkDeferred(std::index_sequence<K...>) {
  constexpr std::size_t n = sizeof...(K);
  auto calls = std::make_shared<int>(0);
  // Input k has 3 + k elements, so the first input is the shortest.
  auto z = zipWithN(Digits{calls}, streams::bundleOf<Vec>(std::vector<int>(3 + K, int(K) + 1), SZ::Unknown())...);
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

  const auto cs = elemsOf(z.sChunks);
  ASSERT_EQ(cs.size(), 3u);
  EXPECT_EQ(cs[1].x.get(), expected);
  EXPECT_EQ(*calls, 2) << "the chunk stream's own application";
}

// For the zip of N inputs with an f that always fails: the result is stepped
// to its end without failing; each element raises f's error when used, and
// again at every later use.
template <std::size_t... K>
void checkFailingF(std::index_sequence<K...>) {
  auto calls = std::make_shared<int>(0);
  auto fails = [calls](const auto&...) -> int {
    ++*calls;
    Platform::raise("f failed", Platform::CallStack());
  };
  auto z = zipWithN(fails, streams::bundleOf<Vec>({1, 2}, SZ::Exact(Int{2 + int(K)}))...);
  const auto es = elemsOf(z.sElems);
  EXPECT_EQ(es.size(), 2u);
  EXPECT_EQ(FB::length(z), 2);
  EXPECT_EQ(*calls, 0);
  EXPECT_THROW((void)es[0].get(), Platform::Error);
  EXPECT_THROW((void)es[0].get(), Platform::Error);
  EXPECT_EQ(*calls, 1) << "the stored error is raised again, f is not called again";
}

}  // namespace

TEST(PureBundleZips, ElementsAreDeferredApplicationsTheZipNeverCalls) {
  checkDeferred(std::make_index_sequence<2>());
  checkDeferred(std::make_index_sequence<3>());
  checkDeferred(std::make_index_sequence<4>());
  checkDeferred(std::make_index_sequence<5>());
  checkDeferred(std::make_index_sequence<6>());
}

TEST(PureBundleZips, AFunctionThatAlwaysFailsFailsOnlyWhereAnElementIsUsed) {
  checkFailingF(std::make_index_sequence<2>());
  checkFailingF(std::make_index_sequence<3>());
  checkFailingF(std::make_index_sequence<4>());
  checkFailingF(std::make_index_sequence<5>());
  checkFailingF(std::make_index_sequence<6>());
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
  // steps its inputs as the bundle layer's machine at Id does, and its forced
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
    for (std::size_t i = 0; i < p.size(); ++i) RC_ASSERT(p[i].get() == m[i]);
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
