// Unboxed arrays: the representations beyond scalars, units and pairs —
// tuples of three to six components, truth values as bytes, the wrapper
// types, complex numbers and Arg, and the primitive- and conversion-based
// representations a client adopts for a type of its own.

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <Platform/Data.hpp>
#include <Platform/Lazy.hpp>
#include <Platform/NFData.hpp>

#include <Data/Complex.hpp>
#include <Data/Functor/Compose.hpp>
#include <Data/Functor/Const.hpp>
#include <Data/Functor/Identity.hpp>
#include <Data/Ord.hpp>
#include <Data/Semigroup/Internal.hpp>
#include <Data/Semigroup/Wrappers.hpp>
#include <Data/Stream/Monadic.hpp>
#include <Data/Vector.hpp>
#include <Data/Vector/Unboxed/Mutable.hpp>

#include "UnboxedTestSupport.hpp"

namespace unboxed_repr_test {

namespace B = Data::Vector::Unboxed::Base;

namespace {

template <class T>
using MI = MVectorImpl<U::MVector<T>>;
template <class T>
using VI = VectorImpl<U::Vector<T>>;

// The bytes of the storage behind a scalar column.
template <class A>
Int storageBytes(const A& column) {
  return column.byteArray().size();
}

using T3 = std::tuple<Int, double, std::int8_t>;
using T4 = std::tuple<Int, std::int16_t, Unit, char32_t>;
using T5 = std::tuple<std::int8_t, Int, Int, float, std::uint16_t>;
using T6 = std::tuple<Int, double, std::int8_t, std::int16_t, std::int32_t, Int>;

namespace SI = Data::Semigroup::Internal;
namespace SG = Data::Semigroup;

// A client's record, stored through As as the tuple of its fields.
struct Particle {
  double x;
  double y;
  std::int8_t charge;
  friend bool operator==(const Particle&, const Particle&) = default;
};
using ParticleRepr = std::tuple<double, double, std::int8_t>;

// A client's own primitive element: a packed colour.
struct Rgb {
  std::uint32_t packed;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A client's primitive element of no bytes at all.
struct Flag {
  friend bool operator==(const Flag&, const Flag&) = default;
};

// A client's length in whole metres, stored as its Int (through As, or as
// an element type of its own); the conversion refuses a negative length.
struct Metres {
  Int value;
  friend bool operator==(const Metres&, const Metres&) = default;
  friend auto operator<=>(const Metres&, const Metres&) = default;
};

// A kind for Sum, to compose with.
struct SumK {
  template <class A>
  using Apply = SI::Sum<A>;
};

}  // namespace

}  // namespace unboxed_repr_test

template <>
struct Data::Vector::Unboxed::Base::StoredAs<unboxed_repr_test::Particle> : Data::Vector::Unboxed::Base::UnboxAs<unboxed_repr_test::Particle, unboxed_repr_test::ParticleRepr> {};

template <>
struct Data::Primitive::Prim<unboxed_repr_test::Rgb> {
  using Rgb = unboxed_repr_test::Rgb;
  static constexpr Int sizeOf = 4;
  static Rgb indexOffAddr(const Rgb* p, Int i) noexcept { return p[i]; }
  static void writeOffAddr(Rgb* p, Int i, Rgb x) noexcept { p[i] = x; }
  static void setOffAddr(Rgb* p, Int n, Rgb x) noexcept {
    for (Int i = 0; i < n; ++i) p[i] = x;
  }
  static Rgb indexByteArray(const ByteArray& a, Int i) noexcept { return indexOffAddr(reinterpret_cast<const Rgb*>(a.contents()), i); }
  static Rgb readByteArray(const MutableByteArray& a, Int i) noexcept { return indexOffAddr(reinterpret_cast<const Rgb*>(a.contents()), i); }
  static void writeByteArray(const MutableByteArray& a, Int i, Rgb x) noexcept { writeOffAddr(reinterpret_cast<Rgb*>(a.contents()), i, x); }
  static void setByteArray(const MutableByteArray& a, Int i, Int n, Rgb x) noexcept { setOffAddr(reinterpret_cast<Rgb*>(a.contents()) + i, n, x); }
};

template <>
struct Data::Primitive::Prim<unboxed_repr_test::Flag> {
  using Flag = unboxed_repr_test::Flag;
  static constexpr Int sizeOf = 0;
  static Flag indexOffAddr(const Flag*, Int) noexcept { return {}; }
  static void writeOffAddr(Flag*, Int, Flag) noexcept {}
  static void setOffAddr(Flag*, Int, Flag) noexcept {}
  static Flag indexByteArray(const ByteArray&, Int) noexcept { return {}; }
  static Flag readByteArray(const MutableByteArray&, Int) noexcept { return {}; }
  static void writeByteArray(const MutableByteArray&, Int, Flag) noexcept {}
  static void setByteArray(const MutableByteArray&, Int, Int, Flag) noexcept {}
};

template <>
struct Data::Vector::Unboxed::Base::StoredAs<unboxed_repr_test::Metres> : Data::Vector::Unboxed::Base::UnboxAs<unboxed_repr_test::Metres, Int> {};

template <>
struct Data::Vector::Unboxed::Base::IsoUnbox<unboxed_repr_test::Metres, Int> {
  static Int toURepr(const unboxed_repr_test::Metres& m) {
    if (m.value < 0) throw Platform::Error("negative metres", Platform::CallStack());
    return m.value;
  }
  static unboxed_repr_test::Metres fromURepr(Int n) { return {n}; }
};

namespace unboxed_repr_test {

// A tuple array is its length and one scalar column per component, each of
// exactly n elements of the component's width: no header, tag or padding per
// element, measured on the storage itself.
TEST(UnboxedTuples, ArrayIsExactlyItsColumns) {
  static_assert(std::is_same_v<U::Unbox<T3>::Vector, VI<T3>>);
  const Int n = 1000;
  const U::MVector<T6> mv = MI<T6>::basicUnsafeNew(n);
  EXPECT_EQ(MI<T6>::basicLength(mv), n);
  const Int widths[] = {8, 8, 1, 2, 4, 8};
  const Int stored[] = {storageBytes(mv.column<0>()), storageBytes(mv.column<1>()), storageBytes(mv.column<2>()),
                        storageBytes(mv.column<3>()), storageBytes(mv.column<4>()), storageBytes(mv.column<5>())};
  Int total = 0;
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(stored[k], widths[k] * n) << "column " << k;
    total += stored[k];
  }
  EXPECT_EQ(total, 31 * n);  // 8+8+1+2+4+8 bytes per element, no more
  // The record holds the length and the six column handles only.
  EXPECT_EQ(sizeof(U::MVector<T6>), sizeof(Int) + sizeof(std::tuple<U::MVector<Int>, U::MVector<double>,
                                                                    U::MVector<std::int8_t>, U::MVector<std::int16_t>,
                                                                    U::MVector<std::int32_t>, U::MVector<Int>>));
  // A unit component costs its length only.
  const U::MVector<T4> four = MI<T4>::basicUnsafeNew(n);
  EXPECT_EQ(storageBytes(four.column<0>()) + storageBytes(four.column<1>()) + storageBytes(four.column<3>()),
            (8 + 2 + 4) * n);
}

// Every slot goes column by column; every arity behaves as the pair does.
TEST(UnboxedTuples, SlotsActOnEveryColumn) {
  const U::MVector<T6> mv = MI<T6>::basicUnsafeNew(5);
  for (Int i = 0; i < 5; ++i)
    MI<T6>::basicUnsafeWrite(mv, i, T6{i, i * 0.5, static_cast<std::int8_t>(-i), static_cast<std::int16_t>(i * 100),
                                       static_cast<std::int32_t>(i * 1000), i * i});
  EXPECT_EQ(MI<T6>::basicUnsafeRead(mv, 3), (T6{3, 1.5, -3, 300, 3000, 9}));
  EXPECT_EQ(MVectorImpl<U::MVector<std::int16_t>>::basicUnsafeRead(mv.column<3>(), 3), 300);

  // A slice cuts every column with the same start and length.
  const U::MVector<T6> s = MI<T6>::basicUnsafeSlice(1, 2, mv);
  EXPECT_EQ(MI<T6>::basicLength(s), 2);
  EXPECT_EQ(MI<T6>::basicUnsafeRead(s, 0), (T6{1, 0.5, -1, 100, 1000, 1}));
  EXPECT_EQ(s.column<5>().offset(), 1);

  // A grow grows every column and keeps the old elements at the front.
  const U::MVector<T6> g = MI<T6>::basicUnsafeGrow(s, 3);
  EXPECT_EQ(MI<T6>::basicLength(g), 5);
  EXPECT_EQ(MI<T6>::basicLength(g), MVectorImpl<U::MVector<Int>>::basicLength(g.column<0>()));
  EXPECT_EQ(MI<T6>::basicUnsafeRead(g, 1), (T6{2, 1.0, -2, 200, 2000, 4}));

  // Set, copy and freeze reach every column.
  MI<T6>::basicSet(MI<T6>::basicUnsafeSlice(2, 3, g), T6{7, 7.5, 7, 7, 7, 7});
  const U::MVector<T6> c = MI<T6>::basicUnsafeNew(5);
  MI<T6>::basicUnsafeCopy(c, g);
  const U::Vector<T6> v = VI<T6>::basicUnsafeFreeze(c);
  EXPECT_EQ(unboxedtest::elems(v), (std::vector<T6>{{1, 0.5, -1, 100, 1000, 1},
                                                     {2, 1.0, -2, 200, 2000, 4},
                                                     {7, 7.5, 7, 7, 7, 7},
                                                     {7, 7.5, 7, 7, 7, 7},
                                                     {7, 7.5, 7, 7, 7, 7}}));
  // Freezing shares each column's storage.
  EXPECT_TRUE(Data::Primitive::sameByteArray(v.column<0>().byteArray(),
                                             Data::Primitive::unsafeFreezeByteArray(c.column<0>().byteArray())));
  EXPECT_EQ(VI<T6>::basicUnsafeIndexM(VI<T6>::basicUnsafeSlice(1, 1, v), 0).unBox, (T6{2, 1.0, -2, 200, 2000, 4}));

  // basicUnsafeNew 0 gives empty columns.
  const U::MVector<T3> none = MI<T3>::basicUnsafeNew(0);
  EXPECT_EQ(MI<T3>::basicLength(none), 0);
  EXPECT_EQ(MVectorImpl<U::MVector<std::int8_t>>::basicLength(none.column<2>()), 0);
}

// Two tuple arrays overlap when any column does, first column first; a
// 5-tuple slice keeps every column aligned.
TEST(UnboxedTuples, OverlapAndSliceOfEveryArity) {
  using MV4 = U::MVector<std::tuple<Int, Int, Int, Int>>;
  using M4 = MVectorImpl<MV4>;
  const MV4 a = M4::basicUnsafeNew(4);
  const MV4 b = M4::basicUnsafeNew(4);
  // Only the fourth columns are shared.
  const MV4 c{4, b.column<0>(), b.column<1>(), b.column<2>(), a.column<3>()};
  EXPECT_TRUE(M4::basicOverlaps(a, c));
  EXPECT_FALSE(M4::basicOverlaps(a, b));

  const U::MVector<T5> mv = MI<T5>::basicUnsafeNew(4);
  for (Int i = 0; i < 4; ++i)
    MI<T5>::basicUnsafeWrite(mv, i, T5{static_cast<std::int8_t>(i), i, -i, i * 0.25f, static_cast<std::uint16_t>(i)});
  const U::MVector<T5> s = MI<T5>::basicUnsafeSlice(1, 2, mv);
  EXPECT_EQ(MI<T5>::basicUnsafeRead(s, 0), (T5{1, 1, -1, 0.25f, 1}));
}

RC_GTEST_PROP(UnboxedTuples, WriteThenReadIsTheTuple, (const std::vector<std::tuple<Int, std::int16_t, std::int8_t>>& xs)) {
  using T = std::tuple<Int, std::int16_t, std::int8_t>;
  const Int n = static_cast<Int>(xs.size());
  const U::MVector<T> mv = MI<T>::basicUnsafeNew(n);
  for (Int i = 0; i < n; ++i) MI<T>::basicUnsafeWrite(mv, i, xs[static_cast<std::size_t>(i)]);
  const U::Vector<T> v = VI<T>::basicUnsafeFreeze(mv);
  RC_ASSERT(unboxedtest::elems(v) == xs);
}

// Truth values take one byte each: writes store 0x00 and 0x01, and every
// non-zero byte reads true through both the mutable read and the index.
TEST(UnboxedTruth, OneBytePerElementAnyNonZeroIsTrue) {
  using MB = MI<bool>;
  const U::MVector<bool> mv = MB::basicUnsafeNew(1000);
  EXPECT_EQ(mv.held().byteArray().size(), 1000);
  MB::basicUnsafeWrite(mv, 0, true);
  MB::basicUnsafeWrite(mv, 1, false);
  EXPECT_EQ(mv.held().data()[0], 0x01);
  EXPECT_EQ(mv.held().data()[1], 0x00);
  const std::uint8_t bytes[] = {0x00, 0x01, 0x02, 0x7F, 0x80, 0xFF};
  for (std::size_t k = 0; k < 6; ++k) mv.held().data()[k] = bytes[k];
  const U::Vector<bool> v = VI<bool>::basicUnsafeFreeze(MB::basicUnsafeSlice(0, 6, mv));
  EXPECT_EQ(unboxedtest::elems(v), (std::vector<bool>{false, true, true, true, true, true}));
  for (Int i = 0; i < 6; ++i) EXPECT_EQ(MB::basicUnsafeRead(mv, i), i != 0) << i;

  // Initialise touches the slice only; replicate stores 0x01 bytes.
  MB::basicInitialize(MB::basicUnsafeSlice(2, 2, mv));
  EXPECT_EQ(mv.held().data()[1], 0x01);
  EXPECT_EQ(mv.held().data()[2], 0x00);
  EXPECT_EQ(mv.held().data()[4], 0x80);
  const U::MVector<bool> r = MB::basicUnsafeReplicate(3, true);
  EXPECT_EQ(r.held().data()[2], 0x01);
  EXPECT_EQ(r.held().offset(), 0);
  // Negative lengths raise the scalar error; no length is too large.
  EXPECT_EQ(raisedBy([] { (void)MB::basicUnsafeNew(-1); }).message(),
            "Primitive.basicUnsafeNew: negative length: -1");
  // Grow keeps the slice's elements at the front and leaves the old array.
  const U::MVector<bool> g = MB::basicUnsafeGrow(MB::basicUnsafeSlice(4, 2, mv), 3);
  EXPECT_EQ(MB::basicLength(g), 5);
  EXPECT_EQ(g.held().data()[0], 0x80);
  EXPECT_EQ(g.held().offset(), 0);

  // All and Any are the arrays of the truth value they hold.
  const U::MVector<SI::All> all = MI<SI::All>::basicUnsafeNew(2);
  MI<SI::All>::basicUnsafeWrite(all, 1, SI::All{true});
  EXPECT_EQ(all.held().held().data()[1], 0x01);
  EXPECT_EQ(MI<SI::All>::basicUnsafeRead(all, 1), SI::All{true});
  const U::MVector<SI::Any> any = MI<SI::Any>::basicUnsafeReplicate(2, SI::Any{false});
  EXPECT_EQ(any.held().held().data()[0], 0x00);
  EXPECT_EQ(all.held().held().byteArray().size(), 2);
  EXPECT_EQ(any.held().held().byteArray().size(), 2);
  EXPECT_EQ(sizeof(U::MVector<SI::Any>), sizeof(U::MVector<std::uint8_t>));
}

// A wrapper's array is the array of the type it holds: the same storage, no
// conversion, no per-element cost; through nesting too.
TEST(UnboxedWrappers, SameStorageAsTheHeldType) {
  const U::Vector<Int> ints = U::generate<Int>(10, [](Int i) { return i; });
  const U::Vector<SI::Sum<Int>> sums(ints);
  EXPECT_TRUE(Data::Primitive::sameByteArray(sums.held().byteArray(), ints.byteArray()));
  EXPECT_EQ(VI<SI::Sum<Int>>::basicLength(sums), 10);
  const U::Vector<SI::Sum<Int>> s = VI<SI::Sum<Int>>::basicUnsafeSlice(2, 3, sums);
  EXPECT_EQ(unboxedtest::elems(s), (std::vector<SI::Sum<Int>>{{2}, {3}, {4}}));
  EXPECT_TRUE(Data::Primitive::sameByteArray(s.held().byteArray(), ints.byteArray()));

  // Writes through either side are seen through the other.
  const U::MVector<Int> m = MI<Int>::basicUnsafeNew(3);
  const U::MVector<Data::Ord::Down<Int>> down(m);
  MI<Data::Ord::Down<Int>>::basicUnsafeWrite(down, 1, {42});
  EXPECT_EQ(MI<Int>::basicUnsafeRead(m, 1), 42);
  MI<Int>::basicUnsafeWrite(m, 2, 7);
  EXPECT_EQ(MI<Data::Ord::Down<Int>>::basicUnsafeRead(down, 2), Data::Ord::Down<Int>{7});

  // Every wrapper's array is its held type's array, nothing more.
  static_assert(sizeof(U::Vector<SI::Sum<Int>>) == sizeof(U::Vector<Int>));
  static_assert(std::is_same_v<U::MVector<SG::Min<Int>>::Held, U::MVector<Int>>);
  static_assert(std::is_same_v<U::MVector<SG::WrappedMonoid<double>>::Held, U::MVector<double>>);
  static_assert(std::is_same_v<U::MVector<Data::Functor::Const::Const<Int, std::vector<int>>>::Held, U::MVector<Int>>);
  static_assert(std::is_same_v<U::MVector<SI::Alt<Data::Functor::Identity::IdentityK, Int>>::Held,
                               U::MVector<Data::Functor::Identity::Identity<Int>>>);
  static_assert(std::is_same_v<U::MVector<Data::Functor::Compose::Compose<Data::Functor::Identity::IdentityK, SumK, Int>>::Held,
                               U::MVector<Data::Functor::Identity::Identity<SI::Sum<Int>>>>);
  static_assert(U::Unboxable<SI::Dual<SG::First<SG::Last<SI::Product<SG::Max<float>>>>>>);

  // Nested wrappers reach the Int operation through both.
  using Nested = SI::Sum<Data::Functor::Identity::Identity<Int>>;
  const U::MVector<Nested> nested = MI<Nested>::basicUnsafeReplicate(4, Nested{Data::Functor::Identity::Identity<Int>(Int{5})});
  EXPECT_EQ(nested.held().held().byteArray().size(), 4 * 8);
  EXPECT_EQ(MI<Int>::basicUnsafeRead(nested.held().held(), 3), 5);
  EXPECT_EQ(MI<Nested>::basicUnsafeRead(nested, 0).getSum.runIdentity.get(), 5);

  // The held type's failures, with its texts.
  EXPECT_EQ(raisedBy([] { (void)MI<Data::Functor::Identity::Identity<Int>>::basicUnsafeNew(-1); }).message(),
            "Primitive.basicUnsafeNew: negative length: -1");
  EXPECT_EQ(MI<Data::Functor::Identity::Identity<Int>>::basicLength(MI<Data::Functor::Identity::Identity<Int>>::basicUnsafeNew(0)), 0);
}

// Complex numbers and Arg values are their pair arrays: first field in the
// first column, second in the second.
TEST(UnboxedWrappers, ComplexAndArgArePairColumns) {
  using Z = Data::Complex::Complex<double>;
  const U::MVector<Z> zs = MI<Z>::basicUnsafeNew(3);
  MI<Z>::basicUnsafeWrite(zs, 1, Z{1.5, -2.0});
  EXPECT_EQ(MI<double>::basicUnsafeRead(zs.held().column<0>(), 1), 1.5);
  EXPECT_EQ(MI<double>::basicUnsafeRead(zs.held().column<1>(), 1), -2.0);
  EXPECT_EQ(MI<Z>::basicUnsafeRead(zs, 1), (Z{1.5, -2.0}));

  using A = SG::Arg<Int, std::int8_t>;
  const U::MVector<A> as = MI<A>::basicUnsafeReplicate(2, A{3, 4});
  MI<A>::basicUnsafeWrite(as, 0, A{7, 8});
  EXPECT_EQ(MI<std::int8_t>::basicUnsafeRead(as.held().column<1>(), 0), 8);
  const A back = VI<A>::basicUnsafeIndexM(VI<A>::basicUnsafeFreeze(as), 1).unBox;
  EXPECT_EQ(back.value, 3);
  EXPECT_EQ(back.payload, 4);
}

// A client record stored through As as a tuple: its arrays are the tuple's
// columns, written and read through the default field-by-field conversion,
// and every unboxed operation takes it.
TEST(UnboxedVia, ClientRecordStoredAsATuple) {
  static_assert(U::Unboxable<Particle>);
  static_assert(std::is_same_v<U::MVector<Particle>::Held, U::MVector<ParticleRepr>>);
  const U::MVector<Particle> ps = Data::Vector::Unboxed::Mutable::replicate(3, Particle{0.5, -0.5, 1});
  Data::Vector::Unboxed::Mutable::write(ps, 2, Particle{2.0, 3.0, -1});
  EXPECT_EQ(ps.held().column<2>().byteArray().size(), 3);
  EXPECT_EQ(MI<double>::basicUnsafeRead(ps.held().column<1>(), 2), 3.0);
  EXPECT_EQ(Data::Vector::Unboxed::Mutable::read(ps, 0), (Particle{0.5, -0.5, 1}));
  const U::Vector<Particle> v = U::fromList<Particle>({{1, 2, 3}, {4, 5, 6}});
  EXPECT_EQ(U::at(v, 1), (Particle{4, 5, 6}));

  // The default conversions map each field to the component at its position.
  using Iso = B::IsoUnbox<Particle, ParticleRepr>;
  EXPECT_EQ(Iso::toURepr(Particle{1, 2, 3}), (ParticleRepr{1, 2, 3}));
  EXPECT_EQ(Iso::fromURepr(ParticleRepr{4, 5, 6}), (Particle{4, 5, 6}));

  // As itself: arrays but no Unbox implementation; a conversion that fails
  // on write leaves the stored element as it was.
  using AsP = B::As<Particle, ParticleRepr>;
  static_assert(!U::Unboxable<AsP>);
  const U::MVector<AsP> raw = MI<AsP>::basicUnsafeNew(1);
  MI<AsP>::basicUnsafeWrite(raw, 0, AsP{{1, 1, 1}});
  EXPECT_EQ(MI<AsP>::basicUnsafeRead(raw, 0).value, (Particle{1, 1, 1}));
  EXPECT_EQ(MI<ParticleRepr>::basicUnsafeRead(raw.held(), 0), (ParticleRepr{1, 1, 1}));
}

// The mutable replicate tests its length before it evaluates or converts its
// element, whichever wrapper holds it: a failing element is raised only for a
// length the allocation accepts (0 included). The immutable replicate forces
// its element first, whatever the length.
TEST(UnboxedWrappers, ReplicateOrdersTheLengthAndTheElementTests) {
  namespace UM = Data::Vector::Unboxed::Mutable;
  using Id = Data::Functor::Identity::Identity<Int>;
  using SumId = SI::Sum<Id>;
  using AsM = B::As<Metres, Int>;
  const Id badId(Platform::Lazy<Int>::defer([]() -> Int { throw Platform::Error("bad element", Platform::CallStack()); }));
  const AsM badAs{Metres{-1}};
  const Int tooLarge = Int{1} << 60;
  const std::string negative = "Primitive.basicUnsafeNew: negative length: -1";
  const std::string large = "Primitive.basicUnsafeNew: length too large: 1152921504606846976";
  struct Case {
    const char* name;
    std::function<void()> run;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {"Identity, negative", [&] { (void)MI<Id>::basicUnsafeReplicate(-1, badId); }, negative},
           {"Identity, too large", [&] { (void)UM::replicate(tooLarge, badId); }, large},
           {"Identity, empty", [&] { (void)MI<Id>::basicUnsafeReplicate(0, badId); }, "bad element"},
           {"Sum of Identity, too large", [&] { (void)UM::replicate(tooLarge, SumId{badId}); }, large},
           {"pair of Identity, too large", [&] { (void)UM::replicate(tooLarge, std::pair<Id, Int>{badId, 1}); }, large},
           {"As, negative", [&] { (void)MI<AsM>::basicUnsafeReplicate(-1, badAs); }, negative},
           {"As, too large", [&] { (void)MI<AsM>::basicUnsafeReplicate(tooLarge, badAs); }, large},
           {"As, empty", [&] { (void)MI<AsM>::basicUnsafeReplicate(0, badAs); }, "negative metres"},
           {"immutable, Identity, too large", [&] { (void)U::replicate(tooLarge, badId); }, "bad element"},
           {"immutable, Identity, negative", [&] { (void)U::replicate(-5, badId); }, "bad element"},
           {"immutable, pair of Identity, too large", [&] { (void)U::replicate(tooLarge, std::pair<Int, Id>{1, badId}); },
            "bad element"},
       }) {
    EXPECT_EQ(raisedBy(c.run).message(), c.message) << c.name;
  }
  // An element that converts is stored in every position.
  const U::MVector<AsM> ok = MI<AsM>::basicUnsafeReplicate(3, AsM{Metres{4}});
  EXPECT_EQ(MI<Int>::basicUnsafeRead(ok.held(), 2), 4);
}

// A conversion that refuses an element stops an in-place change of a pair
// array there: a write or a fill has changed the columns before the refusing
// one; a reordering moves whole elements one swap after another, so a
// refused element on its way back in (a negative length that reached the
// column's storage directly) leaves the swaps before it done, its own first
// component written, and nothing after it. The array keeps its length and
// takes writes, reads and a freeze again.
TEST(UnboxedVia, ARefusedConversionStopsAnInPlaceChangeThere) {
  namespace UM = Data::Vector::Unboxed::Mutable;
  using P = std::pair<Int, Metres>;
  struct Case {
    const char* name;
    std::function<void(const UM::MVector<P>&)> run;
    std::vector<P> after;
  };
  for (const Case& c : std::vector<Case>{
           {"write", [](const UM::MVector<P>& m) { UM::write(m, 1, P{9, Metres{-5}}); },
            {{1, {10}}, {9, {20}}, {3, {-30}}, {4, {40}}}},
           {"set", [](const UM::MVector<P>& m) { UM::set(m, P{9, Metres{-5}}); },
            {{9, {10}}, {9, {20}}, {9, {-30}}, {9, {40}}}},
           {"reverse", [](const UM::MVector<P>& m) { UM::reverse(m); }, {{4, {40}}, {3, {20}}, {3, {-30}}, {1, {10}}}},
           {"nextPermutation", [](const UM::MVector<P>& m) { (void)UM::nextPermutation(m); },
            {{1, {10}}, {2, {20}}, {4, {40}}, {3, {40}}}},
           {"unstablePartition",
            [](const UM::MVector<P>& m) { (void)UM::unstablePartition([](const P& p) { return p.first >= 3; }, m); },
            {{4, {40}}, {3, {20}}, {3, {-30}}, {1, {10}}}},
       }) {
    const UM::MVector<P> m = UM::generate(4, [](Int i) { return P{i + 1, Metres{(i + 1) * 10}}; });
    MI<Int>::basicUnsafeWrite(m.column<1>().held(), 2, -30);
    EXPECT_EQ(raisedBy([&] { c.run(m); }).message(), "negative metres") << c.name;
    std::vector<P> got;
    for (Int i = 0; i < UM::length(m); ++i) got.push_back(UM::read(m, i));
    EXPECT_EQ(got, c.after) << c.name;
    UM::write(m, 2, P{7, Metres{70}});
    EXPECT_EQ(UM::read(m, 2), (P{7, Metres{70}})) << c.name;
    EXPECT_EQ(U::length(U::freeze(m)), 4) << c.name;
  }
}

// UnboxViaPrim: exactly the primitive array over the type's Prim.
TEST(UnboxedVia, PrimitiveBasedArrays) {
  using W = B::UnboxViaPrim<Rgb>;
  static_assert(!U::Unboxable<W>);
  static_assert(std::is_same_v<U::MVector<W>::Held, Data::Vector::Primitive::Mutable::MVector<Rgb>>);
  const U::MVector<W> mv = MI<W>::basicUnsafeNew(3);
  EXPECT_EQ(mv.held().byteArray().size(), 12);
  EXPECT_EQ(mv.held().offset(), 0);
  MI<W>::basicSet(mv, W{{0xff0000}});
  MI<W>::basicUnsafeWrite(mv, 1, W{{0x00ff00}});
  EXPECT_EQ(MI<W>::basicUnsafeRead(mv, 1), (W{{0x00ff00}}));
  EXPECT_EQ(VI<W>::basicUnsafeIndexM(VI<W>::basicUnsafeFreeze(mv), 2).unBox, (W{{0xff0000}}));
  EXPECT_EQ(raisedBy([] { (void)MI<W>::basicUnsafeNew(-1); }).message(), "Primitive.basicUnsafeNew: negative length: -1");

  // The allocation tests in their order: the sign of the length, then the
  // element size (a size of 0 divides by zero), then the largest length.
  using Z = B::UnboxViaPrim<Flag>;
  const U::MVector<W> three = MI<W>::basicUnsafeNew(3);
  struct Case {
    const char* name;
    std::function<void()> run;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {"no bytes, negative", [] { (void)MI<Z>::basicUnsafeNew(-1); }, "Primitive.basicUnsafeNew: negative length: -1"},
           {"no bytes, new", [] { (void)MI<Z>::basicUnsafeNew(2); }, "divide by zero"},
           {"no bytes, empty", [] { (void)MI<Z>::basicUnsafeNew(0); }, "divide by zero"},
           {"no bytes, replicate", [] { (void)MI<Z>::basicUnsafeReplicate(3, Z{}); }, "divide by zero"},
           {"four bytes, too large", [] { (void)MI<W>::basicUnsafeNew(Int{1} << 61); },
            "Primitive.basicUnsafeNew: length too large: 2305843009213693952"},
           {"four bytes, grown too large", [&] { (void)MI<W>::basicUnsafeGrow(three, (Int{1} << 61) - 3); },
            "Primitive.basicUnsafeNew: length too large: 2305843009213693952"},
           {"four bytes, grown below zero", [&] { (void)MI<W>::basicUnsafeGrow(three, std::numeric_limits<Int>::max()); },
            "Primitive.basicUnsafeNew: negative length: -9223372036854775806"},
       }) {
    EXPECT_EQ(raisedBy(c.run).message(), c.message) << c.name;
  }
}

// A unit array is its length alone, so its own grow takes any length: a
// growing build of 2^62 units and then one more is the array of 2^62 + 1
// units, not a size overflow of the shared growth rule (whose doubling would
// ask for 2^63).
TEST(UnboxedUnit, GrowingBuildsPastHalfTheLargestLength) {
  const Int half = Int{1} << 62;
  const U::Vector<Int> chunks = U::fromList<Int>({half, 1});
  const U::Vector<Unit> units = U::concatMap([](Int n) { return U::replicate(n, Unit{}); }, chunks);
  EXPECT_EQ(U::length(units), half + 1);
  const U::Vector<std::pair<Unit, Unit>> pairs =
      U::concatMap([](Int n) { return U::replicate(n, std::pair<Unit, Unit>{}); }, chunks);
  EXPECT_EQ(U::length(pairs), half + 1);
}

// Adds the counts, taking both as values.
struct CountingSum {
  static Int mempty() { return 0; }
  static Int mappend(Int a, Int b) { return a + b; }
};

// Growing a unit array past the largest length wraps to a negative length.
// The operations that walk down from the length, or take one off it, run
// no step of f on such an array and must not overflow on the way: the
// smallest length has no predecessor.
TEST(UnboxedUnit, NegativeLengthsRunNoStepAndDoNotOverflow) {
  namespace UM = Data::Vector::Unboxed::Mutable;
  constexpr Int maxInt = std::numeric_limits<Int>::max();
  constexpr Int minInt = std::numeric_limits<Int>::min();
  Int calls = 0;
  const auto count = [&calls](Unit, Int acc) { return ++calls, acc + 1; };
  const auto icount = [&calls](Int, Unit, Int acc) { return ++calls, acc + 1; };
  const auto keep = [&calls](Unit, Unit) { return ++calls, Unit{}; };
  const auto ikeep = [&calls](Int, Unit, Unit) { return ++calls, Unit{}; };
  const auto forced = [](const auto& r) -> Int {
    if constexpr (Platform::IsLazy<std::decay_t<decltype(r)>>)
      return r.get();
    else
      return r;
  };
  // n + 1 wrapped, when run raises the size-addition overflow with it.
  const auto overflowOf = [](const U::Vector<Unit>& v, const std::function<void()>& run) -> Int {
    const Int sum = Platform::wrapAdd(U::length(v), 1);
    return raisedBy(run).message() == "Data.Vector.Fusion.Bundle.Size.checkedAdd: overflow: " + std::to_string(sum) ? sum : 0;
  };
  // 1 when run raises the empty-array fold error.
  const auto emptyFold = [](const std::function<void()>& run) -> Int {
    return raisedBy(run).message() == Data::Stream::Monadic::emptyStreamMessage ? 1 : 0;
  };
  struct Case {
    const char* name;
    std::function<Int(const UM::MVector<Unit>&, const U::Vector<Unit>&)> run;
    Int atMin;  // for the length minInt
    Int atMinusTwo;
  };
  const Case cases[] = {
      {"mutable reverse", [](const auto& mv, const auto&) { UM::reverse(mv); return UM::length(mv); }, minInt, -2},
      {"mutable foldr", [&](const auto& mv, const auto&) { return forced(UM::foldr(count, Int{0}, mv)); }, 0, 0},
      {"mutable foldrPrime", [&](const auto& mv, const auto&) { return forced(UM::foldrPrime(count, Int{0}, mv)); }, 0, 0},
      {"mutable ifoldr", [&](const auto& mv, const auto&) { return forced(UM::ifoldr(icount, Int{0}, mv)); }, 0, 0},
      {"mutable transformR", [](const auto& mv, const auto&) { return UM::length(UM::transformR([](auto s) { return s; }, mv)); }, 0, 0},
      {"foldr", [&](const auto&, const auto& v) { return forced(U::foldr(count, Int{0}, v)); }, 0, 0},
      {"foldrPrime", [&](const auto&, const auto& v) { return U::foldrPrime(count, Int{0}, v); }, 0, 0},
      {"ifoldrPrime", [&](const auto&, const auto& v) { return U::ifoldrPrime(icount, Int{0}, v); }, 0, 0},
      {"foldMap", [&](const auto&, const auto& v) { return U::foldMap<CountingSum>([&](Unit) { return ++calls; }, v).get(); }, 0, 0},
      // No element to start from: the empty-array fold error, f never run.
      {"foldr1", [&](const auto&, const auto& v) { return emptyFold([&] { (void)U::foldr1(keep, v).get(); }); }, 1, 1},
      {"foldr1Prime", [&](const auto&, const auto& v) { return emptyFold([&] { (void)U::foldr1Prime(keep, v); }); }, 1, 1},
      {"findIndexR", [](const auto&, const auto& v) { return U::findIndexR([](Unit) { return true; }, v).value_or(-1); }, -1, -1},
      // Only the empty array has no first or last element; the rest is one
      // shorter, in the wrapping arithmetic of the length.
      {"uncons", [](const auto&, const auto& v) { return U::length(U::uncons(v).value().second); }, maxInt, -3},
      {"unsnoc", [](const auto&, const auto& v) { return U::length(U::unsnoc(v).value().first); }, maxInt, -3},
      {"prescanr", [&](const auto&, const auto& v) { return U::length(U::prescanr(keep, Unit{}, v)); }, minInt, -2},
      {"prescanrPrime", [&](const auto&, const auto& v) { return U::length(U::prescanrPrime(keep, Unit{}, v)); }, minInt, -2},
      {"postscanr", [&](const auto&, const auto& v) { return U::length(U::postscanr(keep, Unit{}, v)); }, minInt, -2},
      {"postscanrPrime", [&](const auto&, const auto& v) { return U::length(U::postscanrPrime(keep, Unit{}, v)); }, minInt, -2},
      {"scanr1", [&](const auto&, const auto& v) { return U::length(U::scanr1(keep, v)); }, minInt, -2},
      {"scanr1Prime", [&](const auto&, const auto& v) { return U::length(U::scanr1Prime(keep, v)); }, minInt, -2},
      // The scans one element longer leave no room for z below length 0:
      // the size-addition overflow with the wrapped n + 1, before any step.
      {"scanr", [&](const auto&, const auto& v) { return overflowOf(v, [&] { (void)U::scanr(keep, Unit{}, v); }); }, minInt + 1, -1},
      {"scanrPrime", [&](const auto&, const auto& v) { return overflowOf(v, [&] { (void)U::scanrPrime(keep, Unit{}, v); }); }, minInt + 1, -1},
      {"iscanr", [&](const auto&, const auto& v) { return overflowOf(v, [&] { (void)U::iscanr(ikeep, Unit{}, v); }); }, minInt + 1, -1},
  };
  const UM::MVector<Unit> one = UM::replicate(1, Unit{});
  const UM::MVector<Unit> longest = UM::replicate(maxInt, Unit{});
  const std::pair<UM::MVector<Unit>, Int> arrays[] = {{UM::grow(one, maxInt), minInt}, {UM::grow(longest, maxInt), -2}};
  for (const auto& [mv, n] : arrays) {
    ASSERT_EQ(UM::length(mv), n);
    const U::Vector<Unit> v = U::unsafeFreeze(mv);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at length " + std::to_string(n));
      calls = 0;
      EXPECT_EQ(c.run(mv, v), n == minInt ? c.atMin : c.atMinusTwo);
      EXPECT_EQ(calls, 0);
    }
  }
}

// A unit array of negative length has no element. Whatever leaves the unit
// family from one holds none either: a walked list ends at once, a column
// zip cuts its other inputs to no element (never to a negative length, which
// no stored column can have), a conversion or indexing into boxed arrays
// gives an empty array, and the runs of such an array are the one run, the
// array itself. Lengths past 1 are taken only by what allocates nothing.
TEST(UnboxedUnit, NegativeLengthsLeaveTheFamilyWithNoElement) {
  namespace BV = Data::Vector;
  namespace G = Data::Vector::Generic;
  constexpr Int maxInt = std::numeric_limits<Int>::max();
  constexpr Int minInt = std::numeric_limits<Int>::min();
  const U::Vector<Int> three = U::fromList<Int>({10, 20, 30});
  const auto clampTo = [](Int n, Int hi) { return n < 0 ? 0 : n < hi ? n : hi; };
  // Walks at most four elements, so an endless list fails rather than hangs.
  const auto walked = [](const auto& list) {
    Int k = 0;
    for (auto it = list.begin(); it != list.end() && k < 4; ++it) ++k;
    return k;
  };
  struct Case {
    const char* name;
    bool allocates;
    std::function<Int(const U::Vector<Unit>&)> run;
    std::function<Int(Int)> expected;
  };
  const Case cases[] = {
      {"toList", false, [&](const auto& v) { return walked(U::toList(v)); }, [&](Int n) { return clampTo(n, 4); }},
      {"zip beside Int", false, [&](const auto& v) { return U::length(U::zip(v, three)); }, [&](Int n) { return clampTo(n, 3); }},
      {"zip beside Int, then unzip", false, [&](const auto& v) { return U::length(U::unzip(U::zip(three, v)).first); },
       [&](Int n) { return clampTo(n, 3); }},
      {"zip3 beside Int", false, [&](const auto& v) { return U::length(std::get<2>(U::unzip3(U::zip3(v, v, three)))); },
       [&](Int n) { return clampTo(n, 3); }},
      {"zip of units", false, [&](const auto& v) { return U::length(U::zip(v, v)); }, [&](Int n) { return n < 0 ? 0 : n; }},
      // The concatenation reads each column's length: a negative one would
      // place the next array before the first slot of the result.
      {"concat of a zipped column", false,
       [&](const auto& v) { return U::length(U::concat(std::vector<U::Vector<Int>>{U::unzip(U::zip(v, three)).second, three})); },
       [&](Int n) { return clampTo(n, 3) + 3; }},
      {"group: runs", true, [&](const auto& v) { return walked(U::group(v)); }, [](Int n) { return n == 0 ? 0 : 1; }},
      {"group: first run", true, [&](const auto& v) { return U::length(v) == 0 ? 0 : U::length(U::group(v).head()); },
       [](Int n) { return n; }},
      {"convert to boxed", true, [&](const auto& v) { return BV::length(U::convert<BV::Vector<Unit>>(v)); },
       [&](Int n) { return clampTo(n, maxInt); }},
      {"convert to boxed, walked", true, [&](const auto& v) { return walked(BV::toList(U::convert<BV::Vector<Unit>>(v))); },
       [&](Int n) { return clampTo(n, 4); }},
      // Scans of n accumulators into another family; into the unit family
      // itself they keep the length (see the test above).
      {"prescanl into boxed", true,
       [&](const auto& v) { return BV::length(G::prescanl<BV::Vector<Int>>([](Int a, Unit) { return a; }, Int{0}, v)); },
       [&](Int n) { return clampTo(n, maxInt); }},
      {"postscanlPrime into boxed, walked", true,
       [&](const auto& v) { return walked(BV::toList(G::postscanlPrime<BV::Vector<Int>>([](Int a, Unit) { return a; }, Int{0}, v))); },
       [&](Int n) { return clampTo(n, 4); }},
      {"prescanrPrime into boxed", true,
       [&](const auto& v) { return BV::length(G::prescanrPrime<BV::Vector<Int>>([](Unit, Int a) { return a; }, Int{0}, v)); },
       [&](Int n) { return clampTo(n, maxInt); }},
      {"postscanr into boxed", true,
       [&](const auto& v) { return BV::length(G::postscanr<BV::Vector<Int>>([](Unit, Int a) { return a; }, Int{0}, v)); },
       [&](Int n) { return clampTo(n, maxInt); }},
      {"indexed into boxed", true,
       [&](const auto& v) { return BV::length(G::indexed<BV::Vector<std::pair<Int, Unit>>>(v)); },
       [&](Int n) { return clampTo(n, maxInt); }},
  };
  for (const Int n : {minInt, -(Int{1} << 40), Int{-1}, Int{0}, Int{1}, Int{1} << 40, maxInt}) {
    const U::Vector<Unit> units(n);
    for (const Case& c : cases) {
      if (c.allocates && n > 1) continue;
      SCOPED_TRACE(std::string(c.name) + " at length " + std::to_string(n));
      EXPECT_EQ(c.run(units), c.expected(n));
    }
  }
}

// Reflection sees any unboxed array as the one constructor "fromList" of
// "Data.Vector.Unboxed.Vector" over its element list; full evaluation is
// evaluating the array.
TEST(UnboxedInstances, ReflectionAndEvaluation) {
  const U::Vector<std::pair<Int, bool>> v = U::fromList<std::pair<Int, bool>>({{1, true}, {2, false}});
  const Platform::DataType dt = U::dataTypeOf(v);
  EXPECT_EQ(dt.name, "Data.Vector.Unboxed.Vector");
  ASSERT_EQ(dt.constrs->size(), 1u);
  EXPECT_EQ(U::toConstr(v).name, "fromList");
  EXPECT_EQ(Platform::constrIndex(U::toConstr(U::empty<Int>())), 1);
  const auto size = [](auto tag) { return sizeof(typename decltype(tag)::type); };
  EXPECT_EQ(U::dataCast1<double>(U::typeConRep(), size), std::optional<std::size_t>(8));
  EXPECT_EQ(U::dataCast1<double>(Platform::typeRep<Data::Vector::Vector<double>>(), size), std::nullopt);
  EXPECT_FALSE(U::dataCast2<double>(U::typeConRep(), size).has_value());

  const auto again =
      U::gfoldl([](auto, const auto& make, const auto& xs) { return make(xs); }, [](const auto& f) { return f; }, v);
  EXPECT_EQ(unboxedtest::elems(again), unboxedtest::elems(v));
  const U::Vector<Int> built = U::gunfold<U::Vector<Int>>(
      [](auto, const auto& make) { return make(std::vector<Int>{1, 2, 3}); }, [](const auto& f) { return f; },
      U::toConstr(U::empty<Int>()));
  EXPECT_EQ(unboxedtest::elems(built), (std::vector<Int>{1, 2, 3}));
  // With one field, mapping some field or the first that maps is mapping
  // that one: f's array where f gives one, f's failure where it fails.
  using Row = std::pair<Int, bool>;
  const auto seven = [](const auto&) { return std::optional(std::vector<Row>{{7, true}}); };
  const auto none = [](const auto&) { return std::optional<std::vector<Row>>(); };
  for (const auto& got : {U::gmapMp<Platform::Maybe>(seven, v), U::gmapMo<Platform::Maybe>(seven, v)}) {
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(unboxedtest::elems(*got), (std::vector<Row>{{7, true}}));
  }
  EXPECT_FALSE(U::gmapMp<Platform::Maybe>(none, v).has_value());
  EXPECT_FALSE(U::gmapMo<Platform::Maybe>(none, v).has_value());
  const auto otherType = [] {
    return Platform::mkDataType("Other", {Platform::Constr{"A", {}, Platform::Fixity::Prefix, {}},
                                          Platform::Constr{"B", {}, Platform::Fixity::Prefix, {}}});
  };
  const Platform::Constr second = Platform::mkConstr(otherType, "B", {}, Platform::Fixity::Prefix);
  const Platform::Error e = raisedBy([&] {
    (void)U::gunfold<U::Vector<Int>>([](auto, const auto& make) { return make(std::vector<Int>{}); },
                                     [](const auto& f) { return f; }, second);
  });
  EXPECT_EQ(e.message(), "gunfold");
  EXPECT_EQ(entriesOf(e.callStack()),
            (std::vector<Entry>{chains::arraycoreSite("error", "Data.Vector.Generic", 2657, 8, 2657, 13),
                                chains::arraycoreSite("gunfold", "Data.Vector.Unboxed.Base", 99, 18, 99, 27)}));

  EXPECT_EQ(Platform::rnf(v), Unit{});
  EXPECT_EQ(Platform::rnf(MI<Int>::basicUnsafeNew(2)), Unit{});
  EXPECT_EQ(U::liftRnf([](Int) { throw 0; }, U::empty<Int>()), Unit{});
}

}  // namespace unboxed_repr_test

namespace unboxed_repr_test {

namespace {
// Int column of v as a std::vector, read through the column's own slots.
template <class C>
std::vector<C> column(const U::MVector<C>& c) {
  std::vector<C> out;
  for (Int i = 0; i < MI<C>::basicLength(c); ++i) out.push_back(MI<C>::basicUnsafeRead(c, i));
  return out;
}
}  // namespace

// The columns of a pair array move, copy, set and clear in step, over their
// own offsets; an overlapping move goes column by column, each as if through
// a temporary, and the checked copy refuses arrays that share any column.
TEST(UnboxedPairs, ColumnsStayInStep) {
  namespace UM = Data::Vector::Unboxed::Mutable;
  using P = std::pair<Int, std::int16_t>;
  const U::MVector<Int> as = UM::generate(6, [](Int i) { return i + 1; });
  const U::MVector<std::int16_t> bs = UM::generate(7, [](Int i) { return static_cast<std::int16_t>(10 * (i + 1)); });
  // Columns at different offsets of their storage: as from 0, bs from 1.
  const U::MVector<P> ps = UM::zip(as, UM::slice(1, 6, bs));
  ASSERT_EQ(MI<P>::basicLength(ps), 6);
  MI<P>::basicUnsafeMove(MI<P>::basicUnsafeSlice(1, 4, ps), MI<P>::basicUnsafeSlice(0, 4, ps));
  EXPECT_EQ(column(as), (std::vector<Int>{1, 1, 2, 3, 4, 6}));
  EXPECT_EQ(column(bs), (std::vector<std::int16_t>{10, 20, 20, 30, 40, 50, 70}));
  UM::move(UM::slice(0, 4, ps), UM::slice(2, 4, ps));
  EXPECT_EQ(column(as), (std::vector<Int>{2, 3, 4, 6, 4, 6}));
  EXPECT_EQ(column(bs), (std::vector<std::int16_t>{10, 30, 40, 50, 70, 50, 70}));

  // Only the second columns overlap: the copy is refused all the same.
  const U::MVector<Int> other = UM::new_<Int>(2);
  EXPECT_EQ(raisedBy([&] { UM::copy(UM::zip(other, UM::slice(0, 2, bs)), UM::slice(0, 2, ps)); }).message(),
            "overlapping vectors");
  EXPECT_EQ(raisedBy([&] { UM::copy(UM::zip(other, UM::slice(0, 2, bs)), UM::slice(0, 3, ps)); }).message(),
            "overlapping vectors");

  // set and clear on a slice: only its positions, in both columns.
  MI<P>::basicSet(MI<P>::basicUnsafeSlice(4, 2, ps), P{-1, -1});
  MI<P>::basicClear(ps);
  EXPECT_EQ(column(as), (std::vector<Int>{2, 3, 4, 6, -1, -1}));
  EXPECT_EQ(column(bs), (std::vector<std::int16_t>{10, 30, 40, 50, 70, -1, -1}));

  // A freeze shares the columns; a thaw of the frozen array writes through.
  const U::Vector<P> frozen = VI<P>::basicUnsafeFreeze(ps);
  const U::MVector<P> thawed = VI<P>::basicUnsafeThaw(VI<P>::basicUnsafeSlice(2, 2, frozen));
  MI<P>::basicUnsafeWrite(thawed, 1, P{99, 99});
  EXPECT_EQ(VI<P>::basicUnsafeIndexM(frozen, 3).unBox, (P{99, 99}));
  EXPECT_EQ(MI<Int>::basicUnsafeRead(as, 3), 99);
  EXPECT_EQ(MI<std::int16_t>::basicUnsafeRead(bs, 4), 99);

  // A new array of 0, a replicate and a grow keep every column at the
  // stored length.
  const U::MVector<P> none = MI<P>::basicUnsafeNew(0);
  EXPECT_EQ(MI<Int>::basicLength(none.column<0>()), 0);
  EXPECT_EQ(MI<std::int16_t>::basicLength(none.column<1>()), 0);
  const U::MVector<P> rep = MI<P>::basicUnsafeReplicate(3, P{5, 6});
  EXPECT_EQ(column(rep.column<0>()), (std::vector<Int>{5, 5, 5}));
  EXPECT_EQ(column(rep.column<1>()), (std::vector<std::int16_t>{6, 6, 6}));
  const U::MVector<P> grown = MI<P>::basicUnsafeGrow(MI<P>::basicUnsafeSlice(1, 3, ps), 2);
  EXPECT_EQ(MI<P>::basicLength(grown), 5);
  EXPECT_EQ(MI<std::int16_t>::basicLength(grown.column<1>()), 5);
  EXPECT_EQ(grown.column<1>().offset(), 0);
  EXPECT_EQ(MI<P>::basicUnsafeRead(grown, 2), (P{99, 99}));
  EXPECT_EQ(MI<P>::basicUnsafeRead(grown, 0), (P{3, 40}));
}

// elemseq forces each component by its own type's rule, first component
// first: an erroneous later component raises after the earlier ones ran.
TEST(UnboxedTuples, ElemseqForcesComponentsInOrder) {
  using Id = Data::Functor::Identity::Identity<Int>;
  std::vector<int> forced;
  const auto track = [&forced](int k) {
    return Id(Platform::Lazy<Int>::defer([&forced, k]() -> Int {
      forced.push_back(k);
      return k;
    }));
  };
  const Id bad(Platform::Lazy<Int>::defer([]() -> Int { throw Platform::Error("bad component", Platform::CallStack()); }));
  EXPECT_EQ(raisedBy([&] { (void)VI<std::pair<Id, Id>>::elemseq(std::pair<Id, Id>{track(1), bad}, 0); }).message(),
            "bad component");
  EXPECT_EQ(forced, (std::vector<int>{1}));
  forced.clear();
  using T = std::tuple<Id, Id, Id>;
  EXPECT_EQ(raisedBy([&] { (void)VI<T>::elemseq(T{track(1), track(2), bad}, 0); }).message(), "bad component");
  EXPECT_EQ(forced, (std::vector<int>{1, 2}));
  forced.clear();
  EXPECT_EQ(VI<T>::elemseq(T{track(3), track(4), track(5)}, 7), 7);
  EXPECT_EQ(forced, (std::vector<int>{3, 4, 5}));
}

// Truth values: a copy within one storage is a move; the reductions, the
// equality and the text form read every non-zero byte as true.
TEST(UnboxedTruth, EveryReaderDecodesNonZeroAsTrue) {
  using MB = MI<bool>;
  const U::MVector<bool> mv = MB::basicUnsafeNew(6);
  const std::uint8_t bytes[] = {0x02, 0x00, 0xFF, 0x01, 0x80, 0x00};
  for (std::size_t k = 0; k < 6; ++k) mv.held().data()[k] = bytes[k];
  const U::Vector<bool> v = VI<bool>::basicUnsafeFreeze(mv);
  EXPECT_EQ(Platform::show(v), "[True,False,True,True,True,False]");
  EXPECT_TRUE(U::slice(2, 3, v) == U::replicate(3, true));
  EXPECT_TRUE(U::and_(U::slice(2, 3, v)));
  EXPECT_FALSE(U::and_(U::slice(1, 3, v)));
  EXPECT_TRUE(U::or_(U::slice(0, 1, v)));
  EXPECT_FALSE(U::or_(U::slice(5, 1, v)));
  EXPECT_EQ(U::elemIndex(true, U::slice(1, 5, v)), std::optional<Int>(1));
  EXPECT_EQ(U::sum(U::map([](bool b) { return b ? Int{1} : Int{0}; }, v)), 4);

  const U::MVector<bool> w = MB::basicUnsafeNew(5);
  const std::uint8_t more[] = {0x00, 0x07, 0x01, 0x00, 0x05};
  for (std::size_t k = 0; k < 5; ++k) w.held().data()[k] = more[k];
  MB::basicUnsafeCopy(MB::basicUnsafeSlice(1, 4, w), MB::basicUnsafeSlice(0, 4, w));
  EXPECT_EQ(std::vector<std::uint8_t>(w.held().data(), w.held().data() + 5),
            (std::vector<std::uint8_t>{0x00, 0x00, 0x07, 0x01, 0x00}));
  MB::basicSet(MB::basicUnsafeSlice(0, 0, w), true);
  MB::basicClear(w);
  EXPECT_EQ(w.held().data()[0], 0x00);
  EXPECT_EQ(VI<bool>::elemseq(true, 3), 3);
}

// Reflection over a pair array: each map sees the whole element list once;
// an array rebuilt from a list of five grows its columns to eight.
TEST(UnboxedInstances, ReflectionMapsOverTheElementList) {
  using P = std::pair<Int, double>;
  const U::Vector<P> v = U::drop(1, U::fromList<P>({{0, 0}, {1, 0.5}, {2, 1.5}, {3, 2.5}, {4, 3.5}, {5, 4.5}}));
  const auto count = [](const auto& xs) {
    Int n = 0;
    for (const P& x : xs) n += x.first;
    return n;
  };
  EXPECT_EQ(U::gmapQ(count, U::empty<P>()), (std::vector<Int>{0}));
  EXPECT_EQ(U::gmapQ(count, v), (std::vector<Int>{15}));
  EXPECT_EQ(U::gmapQl(std::minus<>{}, Int{100}, count, v), 85);
  EXPECT_EQ(U::gmapQr(std::minus<>{}, Int{100}, count, v), -85);
  EXPECT_EQ(U::gmapQi(0, count, v), 15);
  const Platform::Error wrong = raisedBy([&] { (void)U::gmapQi(1, count, v); });
  EXPECT_EQ(wrong.message(), "Maybe.fromJust: Nothing");
  const U::Vector<P> again = U::gmapT([](const auto& xs) { return xs; }, v);
  EXPECT_TRUE(again == v);
  EXPECT_EQ(again.column<0>().offset(), 0);
  EXPECT_EQ(storageBytes(again.column<0>()), 8 * 8);
  EXPECT_EQ(storageBytes(again.column<1>()), 8 * 8);
  const auto twice = U::gmapM<Platform::Maybe>(
      [](const auto& xs) {
        std::vector<P> out;
        for (const P& x : xs) out.push_back({2 * x.first, x.second});
        return std::optional<std::vector<P>>(out);
      },
      v);
  ASSERT_TRUE(twice.has_value());
  EXPECT_EQ(unboxedtest::elems(*twice), (std::vector<P>{{2, 0.5}, {4, 1.5}, {6, 2.5}, {8, 3.5}, {10, 4.5}}));
}

}  // namespace unboxed_repr_test
