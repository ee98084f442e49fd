// The element-to-slot rule: a computed element is deferred or computed as the
// slot it is written to wants, whichever path wrote it. Counted by calls of
// the user's function.
#include <Data/Vector.hpp>
#include <Data/Vector/Generic.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <Data/Vector/Fusion/Bundle/Monadic.hpp>
#include <Platform/Error.hpp>

#include "Recording.hpp"

namespace slot_rule_test {

namespace B = Data::Vector::Fusion::Bundle::Monadic;
namespace G = Data::Vector::Generic;
using Platform::Lazy;
using Vec = recording::Vec<int, false>;
using LVec = recording::Vec<Lazy<int>, false>;
using Boxed = Data::Vector::Vector<int>;

namespace {

// A map from a strict array of {1, 2, 3}, by one of the paths, into T, with
// its function counting calls.
template <class T>
using Path = std::function<T(const Vec&, std::function<int(int)>)>;

template <class T>
struct NamedPath {
  std::string name;
  Path<T> run;
};

// Keeps every element; its hint is Unknown, so the builds grow.
constexpr auto all = [](int) { return true; };
constexpr auto same = [](int x) { return x; };

template <class T>
std::vector<NamedPath<T>> paths() {
  using F = std::function<int(int)>;
  return {
      {"Generic::map", [](const Vec& v, F f) { return G::map<T>(f, v); }},
      {"Generic::map . Generic::map", [](const Vec& v, F f) { return G::map<T>(same, G::map<T>(f, v)); }},
      {"unstream . Bundle::map . stream", [](const Vec& v, F f) { return G::unstream<T>(B::map(f, G::stream(v))); }},
      {"unstream . Bundle::map . filter",
       [](const Vec& v, F f) { return G::unstream<T>(B::map(f, B::filter(all, G::stream(v)))); }},
      {"unstream . Bundle::map f . Bundle::map",
       [](const Vec& v, F f) { return G::unstream<T>(B::map(f, B::map(same, G::stream(v)))); }},
      {"unstream . Bundle::map . Bundle::map f",
       [](const Vec& v, F f) { return G::unstream<T>(B::map(same, B::map(f, G::stream(v)))); }},
      {"unstream . Bundle::map . Bundle::map . Bundle::map f",
       [](const Vec& v, F f) { return G::unstream<T>(B::map(same, B::map(same, B::map(f, G::stream(v))))); }},
      {"unstreamPrimM (munstream) . Bundle::map . Bundle::map f",
       [](const Vec& v, F f) { return G::unstreamPrimM<T>(B::map(same, B::map(f, G::stream(v)))); }},
      {"unstreamR . Bundle::map . Bundle::map f . streamR",
       [](const Vec& v, F f) { return G::unstreamR<T>(B::map(same, B::map(f, G::streamR(v)))); }},
      {"unstream . Bundle::map . Bundle::map f . filter",
       [](const Vec& v, F f) { return G::unstream<T>(B::map(same, B::map(f, B::filter(all, G::stream(v))))); }},
      {"unstreamPrimM (munstream) . Bundle::map",
       [](const Vec& v, F f) { return G::unstreamPrimM<T>(B::map(f, G::stream(v))); }},
      {"unstreamPrimM (munstream) . Bundle::map . filter",
       [](const Vec& v, F f) { return G::unstreamPrimM<T>(B::map(f, B::filter(all, G::stream(v)))); }},
      {"unstreamR . Bundle::map . streamR",
       [](const Vec& v, F f) { return G::unstreamR<T>(B::map(f, G::streamR(v))); }},
      {"unstreamR . Bundle::map . filter . streamR",
       [](const Vec& v, F f) { return G::unstreamR<T>(B::map(f, B::filter(all, G::streamR(v)))); }},
  };
}

// The deferred slots of an array, in order.
template <class T>
std::vector<Lazy<int>> slots(const T& v) {
  std::vector<Lazy<int>> out;
  for (const Lazy<int>& x : G::toList(v)) out.push_back(x);
  return out;
}

template <class T>
void expectDeferredOnEveryPath() {
  const Vec v = recording::fromStd<int, false>({1, 2, 3});
  for (const auto& path : paths<T>()) {
    SCOPED_TRACE(path.name);
    auto calls = std::make_shared<int>(0);
    const T out = path.run(v, [calls](int x) {
      ++*calls;
      return 10 * x;
    });
    EXPECT_EQ(*calls, 0) << "nothing is applied while the array is built";
    const std::vector<Lazy<int>> xs = slots(out);
    ASSERT_EQ(xs.size(), 3u);
    EXPECT_EQ(xs[1].get(), 20);
    EXPECT_EQ(*calls, 1) << "using one element applies f to that element only";
    EXPECT_EQ(xs[0].get() + xs[2].get(), 40);
    EXPECT_EQ(*calls, 3);
    for (const auto& x : xs) (void)x.get();
    EXPECT_EQ(*calls, 3) << "each application runs once";
  }
}

}  // namespace

TEST(SlotRule, ADeferredSlotFamilyGetsDeferredApplicationsOnEveryPath) {
  expectDeferredOnEveryPath<LVec>();
  expectDeferredOnEveryPath<Boxed>();
}

TEST(SlotRule, AStrictSlotFamilyGetsValuesOnEveryPath) {
  const Vec v = recording::fromStd<int, false>({1, 2, 3});
  for (const auto& path : paths<Vec>()) {
    SCOPED_TRACE(path.name);
    auto calls = std::make_shared<int>(0);
    const Vec out = path.run(v, [calls](int x) {
      ++*calls;
      return 10 * x;
    });
    EXPECT_EQ(*calls, 3);
    EXPECT_EQ(out.toStd(), (std::vector<int>{10, 20, 30}));
  }
}

TEST(SlotRule, AFailingApplicationInADeferredSlotSurfacesOnlyWhereItIsUsed) {
  const Vec v = recording::fromStd<int, false>({1, 2, 3});
  for (const auto& path : paths<LVec>()) {
    SCOPED_TRACE(path.name);
    const LVec out = path.run(v, [](int x) {
      if (x == 2) Platform::raise("two", Platform::CallStack());
      return x;
    });
    const auto xs = out.toStd();
    EXPECT_EQ(xs[0].get(), 1);
    EXPECT_THROW((void)xs[1].get(), Platform::Error);
    EXPECT_EQ(xs[2].get(), 3);
  }
}

// A map of a mapped bundle into a deferred-slot family: the inner function
// is applied with the outer one when the element is used, not as the inner
// stream steps.
TEST(SlotRule, AMapOfAMappedBundleDefersTheInnerFunction) {
  const Vec v = recording::fromStd<int, false>({1, 2, 3});
  auto calls = std::make_shared<int>(0);
  const auto f = [calls](int x) {
    ++*calls;
    return 10 * x;
  };
  const LVec out = G::unstream<LVec>(B::map(same, B::map(f, G::stream(v))));
  EXPECT_EQ(*calls, 0);
  EXPECT_EQ(slots(out)[1].get(), 20);
  EXPECT_EQ(*calls, 1);
}

// Over deferred elements (a boxed array's), the composed application still
// forces only what each function asks for: an outer function that takes its
// argument deferred and ignores it neither runs the inner one nor forces the
// element, and a failing element raises only where it is used.
TEST(SlotRule, AMapOfAMappedBundleOfDeferredElementsForcesOnlyWhatIsUsed) {
  const auto failAtTwo = [](int x) {
    if (x == 2) Platform::raise("two", Platform::CallStack());
    return x;
  };
  const Boxed v = G::map<Boxed>(failAtTwo, G::fromList<Boxed>(std::vector<int>{1, 2, 3}));
  auto calls = std::make_shared<int>(0);
  const auto f = [calls](int x) {
    ++*calls;
    return 10 * x;
  };

  const Boxed strict = G::unstream<Boxed>(B::map([](int y) { return y + 1; }, B::map(f, G::stream(v))));
  EXPECT_EQ(*calls, 0);
  const std::vector<Lazy<int>> xs = slots(strict);
  ASSERT_EQ(xs.size(), 3u);
  EXPECT_EQ(xs[2].get(), 31);
  EXPECT_EQ(*calls, 1);
  EXPECT_THROW((void)xs[1].get(), Platform::Error);
  EXPECT_EQ(*calls, 1);
  EXPECT_EQ(xs[0].get() + xs[2].get(), 42);
  EXPECT_EQ(*calls, 2);

  const Boxed ignoring = G::unstream<Boxed>(B::map([](const Lazy<int>&) { return 7; }, B::map(f, G::stream(v))));
  for (const Lazy<int>& x : slots(ignoring)) EXPECT_EQ(x.get(), 7);
  EXPECT_EQ(*calls, 2) << "an ignored argument is never computed";
}

}  // namespace slot_rule_test
