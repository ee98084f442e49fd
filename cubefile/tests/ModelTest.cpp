// The data model: conversions, equality and text forms.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Support.hpp"

namespace model_test {

namespace {

using namespace Data::IDX::Internal;
using idxtest::doubles;
using idxtest::ints;
using idxtest::list;
using Platform::Int;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
// Every double that is not finite or is outside Int converts to this value.
constexpr Int minInt = std::numeric_limits<Int>::min();

// Ties go to the even neighbour: 0.5→0, 1.5→2, 2.5→2, -1.5→-2. NaN, ±infinity, 1e300, 2^63 and
// -2^63 all give minInt. 9223372036854774784 is the largest double below 2^63 and converts
// exactly.
TEST(IDXModel, IntContentRoundsHalfToEvenAndSendsTheUnrepresentableToMinInt) {
  const IDXData d = IDXDoubles{IDXDouble, ints({12}),
                               doubles({0.5, 1.5, 2.5, -0.5, -1.5, 2.4999, nan, inf, -inf, 1.0e300, 0x1p63, -0x1p63,
                                        9223372036854774784.0, -0.0})};
  EXPECT_EQ(list(idxIntContent(d)),
            (std::vector<Int>{0, 2, 2, 0, -2, 2, minInt, minInt, minInt, minInt, minInt, minInt,
                              9223372036854774784, 0}));
}

// 2^53 + 1 lies halfway between two doubles and rounds to the even one, 2^53. minInt is exactly
// -2^63.
TEST(IDXModel, DoubleContentRoundsToNearest) {
  const IDXData d = IDXInts{IDXInt, ints({3}), ints({9007199254740993, -1, minInt})};
  EXPECT_EQ(list(idxDoubleContent(d)), (std::vector<double>{9007199254740992.0, -1.0, -0x1p63}));
}

// The alternative, not the type field, decides the kind of content. Converting to the kind already
// stored hands back the same byte array rather than new storage.
TEST(IDXModel, ConversionToTheStoredTypeSharesTheStorageWhateverTheTypeField) {
  const auto content = ints({1, 2});
  const IDXData d = IDXInts{IDXDouble, ints({2}), content};
  EXPECT_FALSE(isIDXReal(d));
  EXPECT_TRUE(isIDXIntegral(d));
  EXPECT_EQ(idxType(d), IDXDouble);
  EXPECT_TRUE(Data::Primitive::sameByteArray(idxIntContent(d).byteArray(), content.byteArray()));

  const auto dc = doubles({1.5});
  const IDXData e = IDXDoubles{IDXShort, ints({1}), dc};
  EXPECT_TRUE(isIDXReal(e));
  EXPECT_TRUE(Data::Primitive::sameByteArray(idxDoubleContent(e).byteArray(), dc.byteArray()));
}

TEST(IDXModel, ConversionsOfEmptyContentAreEmpty) {
  EXPECT_EQ(idxIntContent(IDXDoubles{IDXDouble, ints({0}), doubles({})}).length(), 0);
  EXPECT_EQ(idxDoubleContent(IDXInts{IDXInt, ints({0}), ints({})}).length(), 0);
}

// Equal values match in alternative, type, dimensions and each element.
TEST(IDXModel, Equality) {
  const IDXData base = IDXInts{IDXUnsignedByte, ints({2}), ints({1, 2})};
  struct Case {
    const char* what;
    IDXData other;
    bool equal;
  };
  const Case cases[] = {
      {"same fields", IDXInts{IDXUnsignedByte, ints({2}), ints({1, 2})}, true},
      {"other alternative", IDXDoubles{IDXUnsignedByte, ints({2}), doubles({1, 2})}, false},
      {"other type", IDXInts{IDXSignedByte, ints({2}), ints({1, 2})}, false},
      {"other dimensions", IDXInts{IDXUnsignedByte, ints({1, 2}), ints({1, 2})}, false},
      {"longer content", IDXInts{IDXUnsignedByte, ints({2}), ints({1, 2, 3})}, false},
      {"other element", IDXInts{IDXUnsignedByte, ints({2}), ints({1, 3})}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(base == c.other, c.equal) << c.what;
    EXPECT_EQ(base != c.other, !c.equal) << c.what;
  }
  const IDXData withNaN = IDXDoubles{IDXDouble, ints({1}), doubles({nan})};
  // Elements compare as doubles: NaN differs even from itself, and 0.0 equals -0.0.
  EXPECT_FALSE(withNaN == withNaN);
  EXPECT_TRUE((IDXData(IDXDoubles{IDXDouble, ints({1}), doubles({0.0})}) ==
               IDXData(IDXDoubles{IDXDouble, ints({1}), doubles({-0.0})})));
}

TEST(IDXModel, TextForms) {
  const IDXData shorts = IDXInts{IDXShort, ints({1, 3}), ints({-1, 0, 7})};
  // A value's text form is its alternative, type, dimensions and content. At precedence 11 it is
  // wrapped in parentheses; at 10 it is not.
  EXPECT_EQ(Platform::show(shorts), "IDXInts IDXShort [1,3] [-1,0,7]");
  std::string at11;
  Platform::showsPrec(11, shorts, at11);
  EXPECT_EQ(at11, "(IDXInts IDXShort [1,3] [-1,0,7])");
  std::string at10;
  Platform::showsPrec(10, shorts, at10);
  EXPECT_EQ(at10, "IDXInts IDXShort [1,3] [-1,0,7]");

  EXPECT_EQ(Platform::show(IDXData(IDXDoubles{IDXDouble, ints({0}), doubles({})})), "IDXDoubles IDXDouble [0] []");
  // Whole doubles show with ".0", and NaN shows as NaN.
  EXPECT_EQ(Platform::show(IDXData(IDXDoubles{IDXFloat, ints({3}), doubles({1.0, -2.5, nan})})),
            "IDXDoubles IDXFloat [3] [1.0,-2.5,NaN]");

  std::string list2;
  Platform::showList(std::vector<IDXData>{shorts, IDXInts{IDXUnsignedByte, ints({2, 2}), ints({0, 1, 2, 255})}},
                     list2);
  EXPECT_EQ(list2, "[IDXInts IDXShort [1,3] [-1,0,7],IDXInts IDXUnsignedByte [2,2] [0,1,2,255]]");

  std::string types;
  Platform::showList(std::vector<IDXContentType>{IDXInt, IDXDouble}, types);
  EXPECT_EQ(types, "[IDXInt,IDXDouble]");
  std::string none;
  Platform::showList(std::vector<IDXContentType>{}, none);
  EXPECT_EQ(none, "[]");
  std::string typeAt11;
  // Content types show as a bare name even at precedence 11.
  Platform::showsPrec(11, IDXUnsignedByte, typeAt11);
  EXPECT_EQ(typeAt11, "IDXUnsignedByte");
  const IDXContentType all[] = {IDXUnsignedByte, IDXSignedByte, IDXShort, IDXInt, IDXFloat, IDXDouble};
  std::string names;
  Platform::showList(std::vector<IDXContentType>(std::begin(all), std::end(all)), names);
  EXPECT_EQ(names, "[IDXUnsignedByte,IDXSignedByte,IDXShort,IDXInt,IDXFloat,IDXDouble]");
}

}  // namespace

}  // namespace model_test
