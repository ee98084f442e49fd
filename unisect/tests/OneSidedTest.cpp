// A function handed both sides of a position forces only the side it uses:
// a failing element on the side it ignores never raises, for every kind.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <vector>

#include <Data/Unisect.hpp>

#include "Support.hpp"

namespace one_sided_test {

using namespace unisecttest;
namespace U = Data::Unisect;

using MI = std::optional<int>;

// Each int is wrapped as an already-evaluated Lazy, so forcing these elements never throws.
std::vector<Lazy<int>> plain(std::vector<int> v) {
  std::vector<Lazy<int>> r;
  for (int x : v) r.push_back(Lazy<int>::value(x));
  return r;
}
// All n elements are copies of one boom() value, which the tests expect to throw
// std::runtime_error when forced.
std::vector<Lazy<int>> failing(int n) { return std::vector<Lazy<int>>(static_cast<std::size_t>(n), boom()); }

// Conses from the back so the list keeps v's order, starting at index from. With from=1, v[0] is
// left out for NonEmpty's head. The Lazy values are passed on unforced.
List<int> listOf(const std::vector<Lazy<int>>& v, std::size_t from = 0) {
  List<int> xs;
  for (std::size_t i = v.size(); i > from; --i) xs = List<int>::cons(v[i - 1], xs);
  return xs;
}

// A container of each kind holding the elements in order (a tree: the first
// as the root, the rest as leaves under it), and its elements back in order.
template <class K>
struct Make;
template <>
struct Make<ListK> {
  static List<int> of(const std::vector<Lazy<int>>& v) { return listOf(v); }
  template <class T>
  static std::vector<T> elems(const List<T>& xs) {
    return Platform::toVector(xs);
  }
};
template <>
struct Make<ZipListK> {
  static ZipList<int> of(const std::vector<Lazy<int>>& v) { return ZipList<int>{listOf(v)}; }
  template <class T>
  static std::vector<T> elems(const ZipList<T>& xs) {
    return Platform::toVector(xs.getZipList);
  }
};
template <>
struct Make<NonEmptyK> {
  // A NonEmpty needs a head, and v.at(0) throws std::out_of_range on an empty vector.
  static NonEmpty<int> of(const std::vector<Lazy<int>>& v) { return NonEmpty<int>{v.at(0), listOf(v, 1)}; }
  template <class T>
  static std::vector<T> elems(const NonEmpty<T>& xs) {
    return Platform::toVector(Data::List::NonEmpty::toList(xs));
  }
};
template <>
struct Make<SeqK> {
  static Seq<int> of(const std::vector<Lazy<int>>& v) { return Seq<int>::fromLazies(v); }
  template <class T>
  static std::vector<T> elems(const Seq<T>& xs) {
    return std::vector<T>(xs.begin(), xs.end());
  }
};
template <>
struct Make<TreeK> {
  // v[0] becomes the root and every later element a childless leaf, so a preorder walk returns v's
  // order; an empty v throws at at(0).
  static Tree<int> of(const std::vector<Lazy<int>>& v) {
    std::vector<Tree<int>> leaves;
    for (std::size_t i = 1; i < v.size(); ++i) leaves.emplace_back(v[i], List<Tree<int>>());
    return Tree<int>(v.at(0), Platform::fromRange(leaves));
  }
  template <class T>
  static std::vector<T> elems(const Tree<T>& t) {
    std::vector<T> out;
    preorder(t, [&out](const T& x) { out.push_back(x); });
    return out;
  }
};

// Typed fixture: each TYPED_TEST runs once for every kind in Kinds.
template <class K>
class OneSided : public ::testing::Test {};
using Kinds = ::testing::Types<ListK, ZipListK, NonEmptyK, SeqK, TreeK>;
TYPED_TEST_SUITE(OneSided, Kinds);

TYPED_TEST(OneSided, PadZipWithForcesOnlyTheSideItUses) {
  using M = Make<TypeParam>;
  auto bad = M::of(failing(2));
  auto good = M::of(plain({10, 20, 30}));
  // Each lambda takes the side it ignores as a Lazy and never calls get() on it; an absent used
  // side gives -1.
  auto right = [](const Lazy<MI>&, MI y) { return y.value_or(-1); };
  auto left = [](MI x, const Lazy<MI>&) { return x.value_or(-1); };
  // bad has 2 elements and good has 3, so there are 3 positions. right reads only good and yields
  // 10, 20, 30 without forcing bad.
  EXPECT_EQ(M::elems(U::padZipWith(right, bad, good)), (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(M::elems(U::padZipWith(left, good, bad)), (std::vector<int>{10, 20, 30}));
  // The side that is used still raises its element's error.
  EXPECT_THROW((void)M::elems(U::padZipWith(left, bad, good)), std::runtime_error);
  // Here the used side is bad, so forcing its element throws.
  EXPECT_THROW((void)M::elems(U::padZipWith(right, good, bad)), std::runtime_error);
  // Where only the ignored side has a position, the used side is absent.
  EXPECT_EQ(M::elems(U::padZipWith(right, M::of(failing(3)), M::of(plain({7})))), (std::vector<int>{7, -1, -1}));
}

TYPED_TEST(OneSided, ZipWithForcesOnlyTheSideItUses) {
  using M = Make<TypeParam>;
  auto bad = M::of(failing(2));
  auto good = M::of(plain({10, 20, 30}));
  // zipWith stops at the shorter input, 2 positions, so only 10 and 20 remain.
  EXPECT_EQ(M::elems(U::zipWith([](const Lazy<int>&, int y) { return y; }, bad, good)), (std::vector<int>{10, 20}));
  EXPECT_EQ(M::elems(U::zipWith([](int x, const Lazy<int>&) { return x; }, good, bad)), (std::vector<int>{10, 20}));
}

// The indexed zip goes through pairs: they keep their elements deferred.
template <class K>
void checkIzipWith() {
  using M = Make<K>;
  auto bad = M::of(failing(2));
  auto good = M::of(plain({10, 20, 30}));
  // Position 0 gives 0*100+10=10 and position 1 gives 100+20=120; there are only two positions
  // because bad has two.
  auto right = [](Int i, const Lazy<int>&, int y) { return i * 100 + y; };
  auto left = [](Int i, int x, const Lazy<int>&) { return i * 100 + x; };
  EXPECT_EQ(M::elems(U::izipWith(right, bad, good)), (std::vector<Int>{10, 120}));
  EXPECT_EQ(M::elems(U::izipWith(left, good, bad)), (std::vector<Int>{10, 120}));
  EXPECT_THROW((void)M::elems(U::izipWith(left, bad, good)), std::runtime_error);
}
TEST(OneSidedIndexed, IzipWithForcesOnlyTheSideItUses) {
  checkIzipWith<ListK>();
  checkIzipWith<ZipListK>();
  checkIzipWith<NonEmptyK>();
  checkIzipWith<SeqK>();
}

// lpadZipWith's result follows the second list's length, with the first side optional. rpadZipWith
// follows the first list's length. bad(3) against good(2) therefore yields two elements.
TEST(OneSidedPadding, LpadAndRpadZipWithForceOnlyTheSideTheyUse) {
  List<int> bad = listOf(failing(3));
  List<int> good{1, 2};
  auto kept = [](const Lazy<MI>&, int y) { return y; };
  EXPECT_EQ(Platform::toVector(U::lpadZipWith(kept, bad, good)), (std::vector<int>{1, 2}));
  // Only the optional left side is forced. The third position has no left element, so it reads
  // false, and bad's elements are never forced.
  auto present = [](const Lazy<MI>& x, const Lazy<int>&) { return x.get().has_value(); };
  EXPECT_EQ(Platform::toVector(U::lpadZipWith(present, good, bad)), (std::vector<bool>{true, true, false}));
  auto keptR = [](int x, const Lazy<MI>&) { return x; };
  EXPECT_EQ(Platform::toVector(U::rpadZipWith(keptR, good, bad)), (std::vector<int>{1, 2}));
}

}  // namespace one_sided_test
