#include <Platform/Lazy.hpp>

#include <gtest/gtest.h>

#include <Platform/Call.hpp>
#include <Platform/Error.hpp>

#include <string>

using Platform::Lazy;

TEST(Lazy, ValueAndDeferred) {
  auto v = Lazy<int>::value(3);
  EXPECT_TRUE(v.ready());
  EXPECT_EQ(v.get(), 3);
  int runs = 0;
  auto d = Lazy<std::string>::defer([&] {
    ++runs;
    return std::string("x");
  });
  EXPECT_FALSE(d.ready());
  EXPECT_EQ(d.get(), "x");
  EXPECT_EQ(d.get(), "x");
  EXPECT_EQ(runs, 1);
}
