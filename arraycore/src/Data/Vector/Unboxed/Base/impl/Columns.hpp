#pragma once
// Element types made of components (pairs, and tuples of three to six): one
// unboxed array per component, each in its own representation, beside the
// common length. Element i is the components' elements i. There is no offset
// of its own: a slice slices every column, and each column keeps its own
// offset, so arrays of equal length combine into a tuple array, and split
// back into their columns, without a copy. One machinery serves every arity.
//
// Every slot runs the component types' slot of the same name, column by
// column, first component first; nothing is checked here, and a failure of a
// column (an allocation limit) is that column's. The stored length is never
// recomputed from the columns: a grow stores the plain, wrapping sum.
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

#include <Data/Vector/Unboxed/Base/impl/Family.hpp>
#include <Platform/Int.hpp>
#include <Platform/Trait.hpp>

namespace Data::Vector::Unboxed::Base {

// The components of an element type stored column by column: pairs and the
// tuples of three to six. Apply<F, Pre...> is F<Pre..., components...>.
template <class T>
struct ComponentsOf : Platform::Marker {};
template <class A, class B>
struct ComponentsOf<std::pair<A, B>> {
  template <template <class...> class F, class... Pre>
  using Apply = F<Pre..., A, B>;
};
template <class... Cs>
  requires(sizeof...(Cs) >= 3 && sizeof...(Cs) <= 6)
struct ComponentsOf<std::tuple<Cs...>> {
  template <template <class...> class F, class... Pre>
  using Apply = F<Pre..., Cs...>;
};

namespace detail {
template <class... Cs>
struct AllUnboxable : std::bool_constant<(Unboxable<Cs> && ...)> {};
}  // namespace detail

// Whether T is stored column by column: a pair or tuple whose components all
// have unboxed representations.
template <class T>
concept Columnar = Platform::Specialised<ComponentsOf<T>> && ComponentsOf<T>::template Apply<detail::AllUnboxable>::value;

namespace detail {

// The length and the columns of a mutable or immutable array of elements with
// components Cs..., each column an array of Arr<C>.
template <template <class> class Arr, class... Cs>
class ColumnArray {
 public:
  using Columns = std::tuple<Arr<Cs>...>;
  ColumnArray() = default;
  // The columns must have length n each; nothing checks it.
  explicit ColumnArray(Int n, Arr<Cs>... cols) : length_(n), cols_(std::move(cols)...) {}

  Int length() const noexcept { return length_; }
  const Columns& columns() const noexcept { return cols_; }
  // Column K: the array of the K-th components.
  template <std::size_t K>
  const auto& column() const& noexcept {
    return std::get<K>(cols_);
  }
  // Taken out of an array that is not used again (each column once).
  template <std::size_t K>
  auto&& column() && noexcept {
    return std::get<K>(std::move(cols_));
  }

 private:
  Int length_ = 0;
  Columns cols_;
};

template <class C>
using MImpl = Data::Vector::Generic::Mutable::Base::MVectorImpl<MVector<C>>;
template <class C>
using VImpl = Data::Vector::Generic::Base::VectorImpl<Vector<C>>;

// The mutable class implementation of MV, an array of elements E with
// components Cs... (E is built from its components in braces and taken apart
// with std::get).
template <class MV, class E, class... Cs>
struct ColumnsMVectorImpl {
  using Elem = E;
  using Ks = std::index_sequence_for<Cs...>;
  static constexpr bool quietReads =
      (noexcept(MImpl<Cs>::basicUnsafeRead(std::declval<const MVector<Cs>&>(), Int{})) && ...) &&
      std::is_nothrow_constructible_v<E, Cs...>;
  static constexpr bool quietWrites =
      (noexcept(MImpl<Cs>::basicUnsafeWrite(std::declval<const MVector<Cs>&>(), Int{}, std::declval<const Cs&>())) &&
       ...);

  static Int basicLength(const MV& v) noexcept { return v.length(); }
  static MV basicUnsafeSlice(Int j, Int m, const MV& v) { return slice(j, m, v, Ks{}); }
  static MV basicUnsafeSlice(Int j, Int m, MV&& v) { return slice(j, m, std::move(v), Ks{}); }
  // True as soon as one column overlaps, first column first.
  static bool basicOverlaps(const MV& a, const MV& b) { return overlaps(a, b, Ks{}); }
  static MV basicUnsafeNew(Int n) { return MV{n, MImpl<Cs>::basicUnsafeNew(n)...}; }
  static void basicInitialize(const MV& v) { initialize(v, Ks{}); }
  static MV basicUnsafeReplicate(Int n, const E& x) { return replicate(n, x, Ks{}); }
  // Raise only where a column's read or write can (a conversion of the
  // caller's).
  static E basicUnsafeRead(const MV& v, Int i) noexcept(quietReads) { return read(v, i, Ks{}); }
  static void basicUnsafeWrite(const MV& v, Int i, const E& x) noexcept(quietWrites) { write(v, i, x, Ks{}); }
  static void basicClear(const MV& v) { clear(v, Ks{}); }
  static void basicSet(const MV& v, const E& x) { set(v, x, Ks{}); }
  static void basicUnsafeCopy(const MV& t, const MV& s) { copy(t, s, Ks{}); }
  static void basicUnsafeMove(const MV& t, const MV& s) { move(t, s, Ks{}); }
  static MV basicUnsafeGrow(const MV& v, Int by) { return grow(v, by, Ks{}); }
  static const auto& basicColumns(const MV& v) noexcept { return v.columns(); }

 private:
  template <class W, std::size_t... K>
  static MV slice(Int j, Int m, W&& v, std::index_sequence<K...>) {
    return MV{m, MImpl<Cs>::basicUnsafeSlice(j, m, std::forward<W>(v).template column<K>())...};
  }
  template <std::size_t... K>
  static bool overlaps(const MV& a, const MV& b, std::index_sequence<K...>) {
    return (MImpl<Cs>::basicOverlaps(a.template column<K>(), b.template column<K>()) || ...);
  }
  template <std::size_t... K>
  static void initialize(const MV& v, std::index_sequence<K...>) {
    (MImpl<Cs>::basicInitialize(v.template column<K>()), ...);
  }
  template <std::size_t... K>
  static MV replicate(Int n, const E& x, std::index_sequence<K...>) {
    return MV{n, MImpl<Cs>::basicUnsafeReplicate(n, std::get<K>(x))...};
  }
  template <std::size_t... K>
  static E read(const MV& v, Int i, std::index_sequence<K...>) {
    return E{MImpl<Cs>::basicUnsafeRead(v.template column<K>(), i)...};
  }
  template <std::size_t... K>
  static void write(const MV& v, Int i, const E& x, std::index_sequence<K...>) {
    (MImpl<Cs>::basicUnsafeWrite(v.template column<K>(), i, std::get<K>(x)), ...);
  }
  template <std::size_t... K>
  static void clear(const MV& v, std::index_sequence<K...>) {
    (MImpl<Cs>::basicClear(v.template column<K>()), ...);
  }
  template <std::size_t... K>
  static void set(const MV& v, const E& x, std::index_sequence<K...>) {
    (MImpl<Cs>::basicSet(v.template column<K>(), std::get<K>(x)), ...);
  }
  template <std::size_t... K>
  static void copy(const MV& t, const MV& s, std::index_sequence<K...>) {
    (MImpl<Cs>::basicUnsafeCopy(t.template column<K>(), s.template column<K>()), ...);
  }
  template <std::size_t... K>
  static void move(const MV& t, const MV& s, std::index_sequence<K...>) {
    (MImpl<Cs>::basicUnsafeMove(t.template column<K>(), s.template column<K>()), ...);
  }
  template <std::size_t... K>
  static MV grow(const MV& v, Int by, std::index_sequence<K...>) {
    return MV{Platform::wrapAdd(v.length(), by), MImpl<Cs>::basicUnsafeGrow(v.template column<K>(), by)...};
  }
};

// The immutable class implementation of V, whose twin is MV.
template <class V, class MV, class E, class... Cs>
struct ColumnsVectorImpl {
  using Mutable = MV;
  using Elem = E;
  using Ks = std::index_sequence_for<Cs...>;
  static constexpr bool copyOverwritesInitialize = (copyOverwrites<VImpl<Cs>> && ...);

  static V basicUnsafeFreeze(const MV& mv) { return freeze(mv, Ks{}); }
  static V basicUnsafeFreeze(MV&& mv) { return freeze(std::move(mv), Ks{}); }
  static MV basicUnsafeThaw(const V& v) { return thaw(v, Ks{}); }
  static Int basicLength(const V& v) noexcept { return v.length(); }
  static V basicUnsafeSlice(Int j, Int m, const V& v) { return slice(j, m, v, Ks{}); }
  // The element built at once from the columns' elements, first column first.
  static Box<E> basicUnsafeIndexM(const V& v, Int i) { return index(v, i, Ks{}); }
  static void basicUnsafeCopy(const MV& t, const V& s) { copy(t, s, Ks{}); }
  static const auto& basicColumns(const V& v) noexcept { return v.columns(); }
  // Each component forced by its own type's rule, first component first;
  // then b.
  template <class X, class B>
  static B&& elemseq(const X& x, B&& b) {
    forceComponents(x, Ks{});
    return std::forward<B>(b);
  }

 private:
  template <class X, std::size_t... K>
  static void forceComponents(const X& x, std::index_sequence<K...>) {
    (static_cast<void>(VImpl<Cs>::elemseq(std::get<K>(x), 0)), ...);
  }
  template <class W, std::size_t... K>
  static V freeze(W&& mv, std::index_sequence<K...>) {
    const Int n = mv.length();
    return V{n, VImpl<Cs>::basicUnsafeFreeze(std::forward<W>(mv).template column<K>())...};
  }
  template <std::size_t... K>
  static MV thaw(const V& v, std::index_sequence<K...>) {
    return MV{v.length(), VImpl<Cs>::basicUnsafeThaw(v.template column<K>())...};
  }
  template <std::size_t... K>
  static V slice(Int j, Int m, const V& v, std::index_sequence<K...>) {
    return V{m, VImpl<Cs>::basicUnsafeSlice(j, m, v.template column<K>())...};
  }
  template <std::size_t... K>
  static Box<E> index(const V& v, Int i, std::index_sequence<K...>) {
    return Box<E>{E{VImpl<Cs>::basicUnsafeIndexM(v.template column<K>(), i).unBox...}};
  }
  template <std::size_t... K>
  static void copy(const MV& t, const V& s, std::index_sequence<K...>) {
    (VImpl<Cs>::basicUnsafeCopy(t.template column<K>(), s.template column<K>()), ...);
  }
};

template <class... Cs>
using MColumns = ColumnArray<Base::MVector, Cs...>;
template <class... Cs>
using VColumns = ColumnArray<Base::Vector, Cs...>;
template <class MV, class E>
using MColumnsImpl = typename ComponentsOf<E>::template Apply<ColumnsMVectorImpl, MV, E>;
template <class V, class MV, class E>
using VColumnsImpl = typename ComponentsOf<E>::template Apply<ColumnsVectorImpl, V, MV, E>;

}  // namespace detail

// Pairs and tuples: the length, then the array of each component in order
// (column<K>()); made from the length and arrays of exactly that length.
template <Columnar T>
class MVector<T> : public ComponentsOf<T>::template Apply<detail::MColumns> {
  using Columns = typename ComponentsOf<T>::template Apply<detail::MColumns>;

 public:
  using Columns::Columns;
};
template <Columnar T>
class Vector<T> : public ComponentsOf<T>::template Apply<detail::VColumns> {
  using Columns = typename ComponentsOf<T>::template Apply<detail::VColumns>;

 public:
  using Columns::Columns;
};

template <Columnar T>
struct Unbox<T> : UnboxFrom<T> {};

}  // namespace Data::Vector::Unboxed::Base

template <Data::Vector::Unboxed::Base::Columnar T>
struct Data::Vector::Generic::Mutable::Base::MVectorImpl<Data::Vector::Unboxed::Base::MVector<T>>
    : Data::Vector::Unboxed::Base::detail::MColumnsImpl<Data::Vector::Unboxed::Base::MVector<T>, T> {
  template <class U>
  using Rebind = Data::Vector::Unboxed::Base::MVector<U>;
};

template <Data::Vector::Unboxed::Base::Columnar T>
struct Data::Vector::Generic::Base::VectorImpl<Data::Vector::Unboxed::Base::Vector<T>>
    : Data::Vector::Unboxed::Base::detail::VColumnsImpl<Data::Vector::Unboxed::Base::Vector<T>,
                                                        Data::Vector::Unboxed::Base::MVector<T>, T> {
  template <class U>
  using Rebind = Data::Vector::Unboxed::Base::Vector<U>;
};
