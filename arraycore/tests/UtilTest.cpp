#include <Data/Vector/Fusion/Util.hpp>

#include <gtest/gtest.h>

#include <Platform/Lazy.hpp>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <type_traits>

namespace util_test {

namespace {

namespace U = Data::Vector::Fusion::Util;
using Platform::Int;
using Platform::Lazy;

TEST(Util, IdIsTheValueItHolds) {
  static_assert(std::is_same_v<U::Id::M<int>, int>);
  int x = 5;
  int& same = U::unId(x);
  EXPECT_EQ(&same, &x);
  // An rvalue comes back as a value of its own.
  auto owned = U::unId(std::make_unique<int>(3));
  static_assert(std::is_same_v<decltype(owned), std::unique_ptr<int>>);
  EXPECT_EQ(*owned, 3);
  EXPECT_EQ(U::unId(U::Id::pure(7)), 7);
}

TEST(Util, BindDoesNotForceWhatTheContinuationIgnores) {
  const auto raising = Lazy<Int>::failure(std::make_exception_ptr(std::runtime_error("forced")));
  EXPECT_EQ(U::Id::bind(raising, [](const Lazy<Int>&) { return 1; }), 1);
  EXPECT_THROW(U::Id::bind(raising, [](const Lazy<Int>& v) { return v.get(); }), std::runtime_error);
  EXPECT_EQ(U::Id::bind(4, [](int v) { return v * 2; }), 8);
}

TEST(Util, DelayInlineIsTheIdentity) {
  int calls = 0;
  auto f = [&calls](int v) {
    ++calls;
    return v + 1;
  };
  auto& same = U::delay_inline(f);
  EXPECT_EQ(&same, &f);
  EXPECT_EQ(U::delay_inline([](int v) { return v * 3; })(2), 6);
  EXPECT_EQ(same(1), 2);
  EXPECT_EQ(calls, 1);
}

TEST(Util, DelayedMin) {
  struct Case {
    Int m, n, expected;
  };
  for (const auto& c : {Case{3, -2, -2}, Case{-2, 3, -2}, Case{4, 4, 4}, Case{INT64_MIN, INT64_MAX, INT64_MIN},
                        Case{INT64_MAX, INT64_MIN, INT64_MIN}}) {
    EXPECT_EQ(U::delayed_min(c.m, c.n), c.expected) << c.m << ' ' << c.n;
  }
  static_assert(U::delayed_min(3, -2) == -2);
}

}  // namespace

}  // namespace util_test
