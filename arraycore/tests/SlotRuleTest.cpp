// The element-to-slot rule: a computed element is deferred or computed as the
// slot it is written to wants, whichever path wrote it. Counted by calls of
// the user's function.
#include <Data/Vector/Generic.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <Platform/Error.hpp>

#include "Recording.hpp"

namespace B = Data::Vector::Fusion::Bundle::Monadic;
namespace G = Data::Vector::Generic;
using Platform::Lazy;
using Vec = recording::Vec<int, false>;
using LVec = recording::Vec<Lazy<int>, false>;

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

template <class T>
std::vector<NamedPath<T>> paths() {
  return {
      {"Generic::map", [](const Vec& v, std::function<int(int)> f) { return G::map<T>(f, v); }},
      {"unstream . Bundle::map . stream",
       [](const Vec& v, std::function<int(int)> f) { return G::unstream<T>(B::map(f, G::stream(v))); }},
  };
}

}  // namespace

TEST(SlotRule, ADeferredSlotFamilyGetsDeferredApplicationsOnEveryPath) {
  const Vec v = recording::fromStd<int, false>({1, 2, 3});
  for (const auto& path : paths<LVec>()) {
    SCOPED_TRACE(path.name);
    auto calls = std::make_shared<int>(0);
    const LVec out = path.run(v, [calls](int x) {
      ++*calls;
      return 10 * x;
    });
    EXPECT_EQ(*calls, 0) << "nothing is applied while the array is built";
    ASSERT_EQ(out.length, 3);
    EXPECT_EQ(out.toStd()[1].get(), 20);
    EXPECT_EQ(*calls, 1) << "using one element applies f to that element only";
    for (const auto& x : out.toStd()) (void)x.get();
    EXPECT_EQ(*calls, 3);
    for (const auto& x : out.toStd()) (void)x.get();
    EXPECT_EQ(*calls, 3) << "each application runs once";
  }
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
