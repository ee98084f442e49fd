// The standard interfaces of primitive arrays as C++ code meets them:
// ==, <=>, the text form and reading, combining, lists and full evaluation.
#include <Data/Vector/Primitive.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cmath>
#include <compare>
#include <functional>
#include <optional>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <Data/List/NonEmpty.hpp>
#include <Data/Monoid.hpp>
#include <Data/Semigroup.hpp>
#include <Platform/Context.hpp>
#include <Platform/Data.hpp>
#include <Platform/NFData.hpp>
#include <Platform/Ord.hpp>
#include <Platform/Read.hpp>
#include <Platform/Show.hpp>

#include "Chains.hpp"
#include "PrimitiveArrays.hpp"

namespace primitive_instances_test {

namespace P = Data::Vector::Primitive;
using Platform::Int;
using primitive::capacity;
using primitive::elems;

namespace {


// An element type whose == and < count their calls.
int comparisons = 0;
// An int32 element whose equality and three-way comparison both bump the shared counter. Tests
// reset comparisons to 0 before counting.
struct Counted {
  std::int32_t x;
  friend bool operator==(Counted a, Counted b) {
    ++comparisons;
    return a.x == b.x;
  }
  friend std::weak_ordering operator<=>(Counted a, Counted b) {
    ++comparisons;
    return a.x <=> b.x;
  }
};

}  // namespace

}  // namespace primitive_instances_test

// Registers Counted as a primitive element through MachinePrim, so it can live in a P::Vector and
// the array comparisons can be counted.
template <>
struct Data::Primitive::Prim<primitive_instances_test::Counted> : Data::Primitive::detail::MachinePrim<primitive_instances_test::Counted> {};

namespace primitive_instances_test {

TEST(PrimitiveInstances, EqualityComparesLengthsFirst) {
  const P::Vector<Int> a = P::fromList<Int>({1, 2});
  EXPECT_TRUE(a == P::fromList<Int>({1, 2}));
  EXPECT_FALSE(a != P::fromList<Int>({1, 2}));
  EXPECT_TRUE(P::empty<Int>() == P::empty<Int>());
  EXPECT_FALSE(P::empty<Int>() != P::empty<Int>());
  // drop(1, a) has length 1 against 2, so the arrays differ.
  EXPECT_TRUE(a != P::drop(1, a));
  comparisons = 0;
  const P::Vector<Counted> two = {{1}, {2}};
  const P::Vector<Counted> three = {{1}, {2}, {3}};
  // The lengths differ, so neither == nor != compares a single element (comparisons stays 0).
  EXPECT_FALSE(two == three);
  EXPECT_TRUE(two != three);
  EXPECT_EQ(comparisons, 0);
  // A NaN equals nothing, itself included.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(P::fromList<double>({nan}) == P::fromList<double>({nan}));
  // Elements are compared with ==, under which 0.0 and −0.0 are equal even though their bits
  // differ.
  EXPECT_TRUE(P::fromList<double>({0.0}) == P::fromList<double>({-0.0}));
}

TEST(PrimitiveInstances, OrderingIsLexicographic) {
  // Builds a Counted array from a braced list.
  const auto v = [](std::initializer_list<Counted> xs) { return P::fromList<Counted>(xs); };
  struct Row {
    const char* what;
    P::Vector<Counted> a, b;
    std::weak_ordering expected;
    int comparisons;
  };
  // The counts show one comparison per pair examined. An empty side needs none. A proper prefix
  // checks its two pairs before the length decides. The first differing pair ends the comparison.
  const Row rows[] = {
      {"empty against non-empty", v({}), v({{1}}), std::weak_ordering::less, 0},
      {"proper prefix", v({{1}, {2}}), v({{1}, {2}, {3}}), std::weak_ordering::less, 2},
      {"first pair decides", v({{2}}), v({{1}, {5}}), std::weak_ordering::greater, 1},
      {"equal", v({{4}, {4}}), v({{4}, {4}}), std::weak_ordering::equivalent, 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    comparisons = 0;
    // comparisons is reset per row, so each count covers only this <=>.
    EXPECT_EQ(r.a <=> r.b, r.expected);
    EXPECT_EQ(comparisons, r.comparisons);
    EXPECT_EQ(r.a < r.b, r.expected < 0);
    EXPECT_EQ(r.a >= r.b, r.expected >= 0);
  }
  // A proper prefix orders before the longer array.
  EXPECT_EQ(Platform::Ord<P::Vector<Int>>::compare(P::fromList<Int>({1}), P::fromList<Int>({1, 0})),
            Platform::Ordering::LT);
  // Of two equal arrays, max gives the second and min the first, as they are.
  const P::Vector<Int> x = P::fromList<Int>({7, 8});
  const P::Vector<Int> y = P::fromList<Int>({7, 8});
  // Checked by data pointer: max returns y itself and min returns x, not copies.
  EXPECT_EQ(Platform::Ord<P::Vector<Int>>::max(x, y).data(), y.data());
  EXPECT_EQ(Platform::Ord<P::Vector<Int>>::min(x, y).data(), x.data());
}

RC_GTEST_PROP(PrimitiveInstances, OrderingAgreesWithTheListsOrdering,
              (std::vector<std::int16_t> xs, std::vector<std::int16_t> ys)) {
  const P::Vector<std::int16_t> a = P::fromList(xs), b = P::fromList(ys);
  // Ordering and equality must match std::vector's lexicographic ordering and equality on the same
  // elements.
  RC_ASSERT((a <=> b) == (xs <=> ys));
  RC_ASSERT((a == b) == (xs == ys));
}

TEST(PrimitiveInstances, TextForm) {
  EXPECT_EQ(Platform::show(P::fromList<Int>({1, -2, 3})), "[1,-2,3]");
  EXPECT_EQ(Platform::show(P::empty<double>()), "[]");
  // Doubles show as 1.0, 0.1 and 1.0e7, not in the C++ default form.
  EXPECT_EQ(Platform::show(P::fromList<double>({1.0, 0.1, 1e7})), "[1.0,0.1,1.0e7]");
  // A char32_t array shows as a quoted string, with its double-quote escaped.
  EXPECT_EQ(Platform::show(P::fromList<char32_t>({U'a', U'"'})), "\"a\\\"\"");
  std::string at11;
  // showsPrec appends to at11. A list form needs no parentheses even at precedence 11 with a
  // negative element.
  Platform::showsPrec(11, P::fromList<Int>({-1}), at11);
  EXPECT_EQ(at11, "[-1]");
}

// The one-byte integer elements show and read as the numbers they are,
// like every other integer element.
TEST(PrimitiveInstances, OneByteIntegersAreNumbersInText) {
  using I8 = std::int8_t;
  using W8 = std::uint8_t;
  EXPECT_EQ(Platform::show(P::fromList<I8>({-5, 127, -128})), "[-5,127,-128]");
  EXPECT_EQ(Platform::show(P::fromList<W8>({0, 65, 255})), "[0,65,255]");
  const auto signedBytes = Platform::readsPrec<P::Vector<I8>>(0, "[-128, 127]");
  ASSERT_EQ(signedBytes.size(), 1u);
  EXPECT_EQ(elems(signedBytes[0].first), (std::vector<I8>{-128, 127}));
  // A literal beyond the type's range wraps, as for the wider integers.
  const auto bytes = Platform::readsPrec<P::Vector<W8>>(0, "[65,-1,256]");
  ASSERT_EQ(bytes.size(), 1u);
  // −1 wraps to 255 and 256 wraps to 0.
  EXPECT_EQ(elems(bytes[0].first), (std::vector<W8>{65, 255, 0}));
}

TEST(PrimitiveInstances, Reading) {
  // Leading and inner spaces are accepted. Parsing stops after the closing bracket and leaves "
  // rest" unread.
  const auto parses = Platform::readsPrec<P::Vector<Int>>(0, " [1, 2 ,3] rest");
  ASSERT_EQ(parses.size(), 1u);
  const P::Vector<Int>& v = parses[0].first;
  EXPECT_EQ(elems(v), (std::vector<Int>{1, 2, 3}));
  EXPECT_EQ(v.offset(), 0);
  // The array read back holds three elements but has capacity 4.
  EXPECT_EQ(capacity(v), 4);
  EXPECT_EQ(parses[0].second, " rest");
  // Only the bare list form is read; "fromList [1]" gives no parse.
  EXPECT_TRUE(Platform::readsPrec<P::Vector<Int>>(0, "fromList [1]").empty());
  // An unterminated list gives no parse.
  EXPECT_TRUE(Platform::readsPrec<P::Vector<Int>>(0, "[1,").empty());
  // At precedence 11, a parenthesised list is accepted.
  const auto nested = Platform::readsPrec<P::Vector<double>>(11, "([0.5,-1.0e-2])");
  ASSERT_EQ(nested.size(), 1u);
  EXPECT_EQ(elems(nested[0].first), (std::vector<double>{0.5, -0.01}));
}

RC_GTEST_PROP(PrimitiveInstances, ReadingTheTextFormGivesTheArrayBack, (std::vector<double> xs)) {
  const P::Vector<double> v = P::fromList(xs);
  // The round trip compares shown text rather than elements, so NaN elements, which never equal
  // themselves, still pass.
  const auto parses = Platform::readsPrec<P::Vector<double>>(0, Platform::show(v));
  RC_ASSERT(parses.size() == 1u);
  RC_ASSERT(Platform::show(parses[0].first) == Platform::show(v));
  RC_ASSERT(parses[0].second.empty());
}

TEST(PrimitiveInstances, Combining) {
  const P::Vector<Int> a = P::fromList<Int>({1, 2});
  // b is the slice {3, 4, 5} at offset 1 of a four-element buffer.
  const P::Vector<Int> b = P::drop(1, P::fromList<Int>({0, 3, 4, 5}));
  // combine copies both operands into one new buffer at offset 0.
  const P::Vector<Int> ab = Data::Semigroup::combine(a, b);
  EXPECT_EQ(elems(ab), (std::vector<Int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(ab.offset(), 0);
  // Even a single array is copied: same elements, offset 0, a different data pointer.
  const P::Vector<Int> one = P::sconcat(Data::List::NonEmpty::NonEmpty<P::Vector<Int>>(b, {}));
  EXPECT_EQ(elems(one), elems(b));
  EXPECT_EQ(one.offset(), 0);
  EXPECT_NE(one.data(), b.data());
  const P::Vector<Int> all =
      P::sconcat(Data::List::NonEmpty::NonEmpty<P::Vector<Int>>(a, Platform::List<P::Vector<Int>>{P::empty<Int>(), b}));
  EXPECT_EQ(elems(all), (std::vector<Int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(capacity(all), 5);
  EXPECT_EQ(P::mempty<Int>().length(), 0);
  EXPECT_EQ(elems(P::mconcat(std::vector<P::Vector<Int>>{a, a})), (std::vector<Int>{1, 2, 1, 2}));
  EXPECT_EQ(elems(P::stimes(3, a)), (std::vector<Int>{1, 2, 1, 2, 1, 2}));
  EXPECT_EQ(elems(P::combine(a, a)), (std::vector<Int>{1, 2, 1, 2}));
  EXPECT_EQ(elems(P::sconcat(std::vector<P::Vector<Int>>{a, b})), (std::vector<Int>{1, 2, 3, 4, 5}));
  // Repeating zero times raises a Platform::Error.
  EXPECT_THROW((void)Data::Semigroup::stimes(0, a), Platform::Error);
}

RC_GTEST_PROP(PrimitiveInstances, CombiningIsAssociativeWithTheEmptyArrayAsUnit,
              (std::vector<float> xs, std::vector<float> ys, std::vector<float> zs)) {
  const P::Vector<float> a = P::fromList(xs), b = P::fromList(ys), c = P::fromList(zs);
  using Data::Semigroup::combine;
  const auto same = [](const P::Vector<float>& u, const P::Vector<float>& w) {
    // Arrays match when their elements are equal or, failing that (as with NaN), when their shown
    // text is equal.
    return elems(u) == elems(w) || Platform::show(u) == Platform::show(w);
  };
  RC_ASSERT(same(combine(combine(a, b), c), combine(a, combine(b, c))));
  RC_ASSERT(same(combine(P::mempty<float>(), a), a));
  RC_ASSERT(same(combine(a, P::mempty<float>()), a));
  // The neutral-element interface: the same unit and combination.
  using M = Data::Monoid::Monoid<P::Vector<float>>;
  RC_ASSERT(same(M::mappend(a, b), combine(a, b)));
  RC_ASSERT(same(P::mappend(a, b), combine(a, b)));
  RC_ASSERT(same(M::mappend(M::mempty(), a), a));
  RC_ASSERT(same(M::mappend(a, M::mempty()), a));
}

TEST(PrimitiveInstances, ListsAndFullEvaluation) {
  const P::Vector<std::uint16_t> v = P::fromList<std::uint16_t>({3, 1, 2});
  std::vector<std::uint16_t> back;
  // toList yields the elements in array order.
  for (std::uint16_t x : P::toList(v)) back.push_back(x);
  EXPECT_EQ(back, (std::vector<std::uint16_t>{3, 1, 2}));
  // fromListN takes only the first 2 list elements.
  EXPECT_EQ(elems(P::fromListN(2, std::vector<std::uint16_t>{3, 1, 2})), (std::vector<std::uint16_t>{3, 1}));
  // Braced initialisation builds a fresh array at offset 0.
  const P::Vector<Int> braced = {4, 5, 6};
  EXPECT_EQ(elems(braced), (std::vector<Int>{4, 5, 6}));
  EXPECT_EQ(braced.offset(), 0);
  EXPECT_EQ(Platform::rnf(v), Platform::Unit{});
  EXPECT_EQ(Platform::rnf(P::unsafeThaw(v)), Platform::Unit{});
  static_assert(Platform::NFDataOf<P::Vector<double>>);
  // Throws if called; liftRnf returns Unit without calling it on any element.
  const auto never = [](std::uint16_t) -> Platform::Unit { throw 1; };
  EXPECT_EQ(P::liftRnf(never, v), Platform::Unit{});
  EXPECT_EQ(Data::Vector::Primitive::Mutable::liftRnf(never, P::unsafeThaw(v)), Platform::Unit{});
}

// ---------------------------------------------------------------------------
// Reflection: one constructor, "fromList", over the element list.

TEST(PrimitiveReflection, DescriptionsAndCasts) {
  const P::Vector<Int> e = P::empty<Int>();
  // Reflection sees one algebraic type named Data.Vector.Primitive.Vector, with a single
  // constructor.
  const Platform::DataType dt = P::dataTypeOf(e);
  EXPECT_EQ(dt.name, "Data.Vector.Primitive.Vector");
  ASSERT_TRUE(Platform::isAlgType(dt));
  ASSERT_EQ(dt.constrs->size(), 1u);
  const Platform::Constr c = P::toConstr(e);
  // The constructor is the prefix "fromList", with no field names and index 1.
  EXPECT_EQ(c.name, "fromList");
  EXPECT_TRUE(c.fields.empty());
  EXPECT_EQ(c.fixity, Platform::Fixity::Prefix);
  EXPECT_EQ(Platform::constrIndex(c), 1);
  EXPECT_EQ(P::dataTypeOf(P::fromList<Int>({1})).name, dt.name);
  EXPECT_EQ(P::typeOf(e), Platform::typeRep<P::Vector<Int>>());
  // Returns the byte size of the type carried by the tag.
  const auto size = [](auto tag) { return sizeof(typename decltype(tag)::type); };
  // Given the array's own type constructor, dataCast1 applies size at double and returns 8. Given
  // std::vector's, it returns nothing.
  EXPECT_EQ(P::dataCast1<double>(P::typeConRep(), size), std::optional<std::size_t>(8));
  EXPECT_EQ(P::dataCast1<double>(Platform::typeRep<std::vector<double>>(), size), std::nullopt);
  // The two-parameter cast gives nothing for this type constructor.
  EXPECT_FALSE(P::dataCast2<double>(P::typeConRep(), size).has_value());
}

TEST(PrimitiveReflection, FoldsUnfoldsAndMapsOverTheElementList) {
  // v is {4, 5, 6} at offset 1 of a four-element buffer.
  const P::Vector<Int> v = P::drop(1, P::fromList<Int>({0, 4, 5, 6}));
  const auto sumOf = [](const auto& xs) {
    Int s = 0;
    for (Int x : xs) s += x;
    return s;
  };
  // gfoldl hands the element list to make, which rebuilds the same elements.
  const P::Vector<Int> again =
      P::gfoldl([](auto, const auto& make, const auto& xs) { return make(xs); }, [](const auto& f) { return f; }, v);
  EXPECT_EQ(elems(again), (std::vector<Int>{4, 5, 6}));
  // gmapT over the single field gives an equal array, but in new storage at offset 0.
  const P::Vector<Int> identity = P::gmapT([](const auto& xs) { return xs; }, v);
  EXPECT_TRUE(identity == v);
  EXPECT_EQ(identity.offset(), 0);
  EXPECT_NE(identity.data(), v.data());
  // One field gives one query result: the empty array sums to 0, and v sums to 15.
  EXPECT_EQ(P::gmapQ(sumOf, P::empty<Int>()), (std::vector<Int>{0}));
  EXPECT_EQ(P::gmapQ(sumOf, v), (std::vector<Int>{15}));
  // With one field, gmapQl gives 100 − 15 = 85 and gmapQr gives 15 − 100 = −85.
  EXPECT_EQ(P::gmapQl(std::minus<>{}, Int{100}, sumOf, v), 85);
  EXPECT_EQ(P::gmapQr(std::minus<>{}, Int{100}, sumOf, v), -85);
  EXPECT_EQ(P::gmapQi(0, sumOf, v), 15);
  // Index 1 is past the only field, so fromJust fails, with a one-entry call stack.
  const auto wrong = chains::raisedBy([&] { (void)P::gmapQi(1, sumOf, v); });
  EXPECT_EQ(wrong.message(), "Maybe.fromJust: Nothing");
  ASSERT_EQ(wrong.callStack().entries().size(), 1u);
  EXPECT_EQ(wrong.callStack().entries()[0].function, "fromJust");
  const auto doubled = P::gmapM<Platform::Maybe>(
      [](const auto& xs) {
        std::vector<Int> out;
        for (Int x : xs) out.push_back(2 * x);
        return std::optional<std::vector<Int>>(out);
      },
      v);
  ASSERT_TRUE(doubled.has_value());
  EXPECT_EQ(elems(*doubled), (std::vector<Int>{8, 10, 12}));

  // gunfold with the array's fromList constructor builds an array from the list that make
  // receives.
  const P::Vector<Int> built = P::gunfold<P::Vector<Int>>([](auto, const auto& make) { return make(std::vector<Int>{5, 6}); },
                                               [](const auto& f) { return f; }, P::toConstr(v));
  EXPECT_EQ(elems(built), (std::vector<Int>{5, 6}));
  // A separate data type with constructors A and B; its B is passed to gunfold below.
  const auto otherType = [] {
    return Platform::mkDataType("Other", {Platform::Constr{"A", {}, Platform::Fixity::Prefix, {}},
                                          Platform::Constr{"B", {}, Platform::Fixity::Prefix, {}}});
  };
  const Platform::Constr second = Platform::mkConstr(otherType, "B", {}, Platform::Fixity::Prefix);
  // Unfolding the array from another type's constructor raises "gunfold" with an
  // error-then-gunfold call chain.
  const auto e = chains::raisedBy([&] {
    (void)P::gunfold<P::Vector<Int>>([](auto, const auto& make) { return make(std::vector<Int>{}); },
                          [](const auto& f) { return f; }, second);
  });
  EXPECT_EQ(e.message(), "gunfold");
  EXPECT_EQ(chains::entriesOf(e.callStack()),
            (std::vector<chains::Entry>{chains::arraycoreSite("error", "Data.Vector.Generic", 2657, 8, 2657, 13),
                                        chains::arraycoreSite("gunfold", "Data.Vector.Primitive", 239, 18, 239, 27)}));
}

}  // namespace primitive_instances_test

namespace primitive_instances_test {

// In a context that can fail, the maps over the one field rebuild the array
// from f's list, or fail as f fails.
TEST(PrimitiveReflection, MapsThatMayFail) {
  using Maybe = Platform::Maybe;
  using Result = std::optional<P::Vector<Int>>;
  // v is {4, 5} at offset 1.
  const P::Vector<Int> v = P::drop(1, P::fromList<Int>({0, 4, 5}));
  const auto doubled = [](const auto& xs) {
    std::vector<Int> out;
    for (Int x : xs) out.push_back(2 * x);
    return std::optional<std::vector<Int>>(out);
  };
  // Always fails, returning an empty optional.
  const auto fails = [](const auto&) { return std::optional<std::vector<Int>>(); };
  struct Row {
    const char* what;
    Result mapped, failed;
  };
  // Both forms map the single field, so on success the result is the doubled list, and on failure
  // it is nothing.
  const Row rows[] = {
      {"gmapMp", P::gmapMp<Maybe>(doubled, v), P::gmapMp<Maybe>(fails, v)},
      {"gmapMo", P::gmapMo<Maybe>(doubled, v), P::gmapMo<Maybe>(fails, v)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_TRUE(r.mapped.has_value());
    EXPECT_EQ(elems(*r.mapped), (std::vector<Int>{8, 10}));
    // A successful map rebuilds the array from f's list, starting at offset 0.
    EXPECT_EQ(r.mapped->offset(), 0);
    EXPECT_FALSE(r.failed.has_value());
  }
}

}  // namespace primitive_instances_test
