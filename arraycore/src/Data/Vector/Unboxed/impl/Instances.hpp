#pragma once
// The standard instances of unboxed arrays. The operators == and <=> live in
// namespace Data::Vector::Unboxed::Base, beside the array types, where lookup
// by argument finds them; the text form, reading and combining are
// specialisations of the platform's traits (Platform::Show, Platform::Read,
// Data::Semigroup::Semigroup, Data::Monoid::Monoid); mempty, liftRnf and
// reflection are functions of the module (full evaluation is with the
// representations). Each is a short forward to the one generic helper.
#include <compare>
#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include <Data/Monoid.hpp>
#include <Data/Semigroup.hpp>
#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Unboxed/impl/Type.hpp>
#include <Platform/CallStack.hpp>
#include <Platform/Data.hpp>
#include <Platform/Ordering.hpp>
#include <Platform/Read.hpp>
#include <Platform/Show.hpp>

namespace Data::Vector::Unboxed::Base {

// Equal lengths (decided without reading an element), then equal elements
// pair by pair, the first unequal pair ending the walk.
template <class T>
  requires std::equality_comparable<T>
bool operator==(const Vector<T>& a, const Vector<T>& b) {
  return Data::Vector::Generic::eq(a, b);
}

// Lexicographic by the elements' order (a NaN is greater, either way); a
// proper prefix is less. Stops at the first pair that is not equivalent.
template <class T>
  requires std::equality_comparable<T> && requires(const T& x) { x < x; }
std::weak_ordering operator<=>(const Vector<T>& a, const Vector<T>& b) {
  return Platform::toWeakOrdering(Data::Vector::Generic::cmp(a, b));
}

}  // namespace Data::Vector::Unboxed::Base

namespace Data::Vector::Unboxed {

// The empty array; combine, sconcat, stimes and mconcat are the generic ones.
template <class T>
Vector<T> mempty() {
  return Data::Vector::Generic::empty<Vector<T>>();
}

// ---------------------------------------------------------------------------
// Full evaluation, given an element's: not needed, elements are computed
// values (Platform::rnf of an array is in Data/Vector/Unboxed/Base.hpp).
template <class R, class T>
Platform::Unit liftRnf(const R&, const Vector<T>&) noexcept {
  return {};
}

// ---------------------------------------------------------------------------
// Reflection: to the reflection interface an array is the one constructor
// "fromList" of the type "Data.Vector.Unboxed.Vector", applied to one field,
// the list of its elements. The descriptions are made once, on first use.
// The maps over fields (gmapT, gmapQ, ...) are the generic ones.

// Stands for the type constructor Vector, with no element type applied.
struct VectorCon {};

// The type description: algebraic, with the one constructor "fromList".
template <class T>
Platform::DataType dataTypeOf(const Vector<T>&) {
  static const Platform::DataType dt = Data::Vector::Generic::mkVecType("Data.Vector.Unboxed.Vector");
  return dt;
}
// The constructor of every array, the empty one included: "fromList".
template <class T>
Platform::Constr toConstr(const Vector<T>& v) {
  static const Platform::Constr c = Data::Vector::Unboxed::dataTypeOf(v).constrs->front();
  return c;
}
// The type representation of Vector<T>, and of the type constructor alone.
template <class T>
Platform::TypeRep typeOf(const Vector<T>&) {
  return Platform::typeRep<Vector<T>>();
}
inline Platform::TypeRep typeConRep() { return Platform::typeRep<VectorCon>(); }
// k(tag of the element list type, z(fromList), element list of v).
template <class K, class Z, class T>
decltype(auto) gfoldl(K&& k, Z&& z, const Vector<T>& v) {
  return Data::Vector::Generic::gfoldl(std::forward<K>(k), std::forward<Z>(z), v);
}
// For V, an unboxed array type: k(tag of the element list type, z(fromList))
// for the constructor "fromList"; "gunfold" for any other, with a fixed chain
// that ends at `gunfold` in the representations' module.
template <class V, class K, class Z>
decltype(auto) gunfold(K&& k, Z&& z, const Platform::Constr& c) {
  static const Platform::CallStack chain =
      Platform::CallStack().push("gunfold", Data::Vector::Unboxed::Base::site::gunfoldInGunfold);
  return Data::Vector::Generic::gunfold<V>(chain, std::forward<K>(k), std::forward<Z>(z), c);
}
// f taken at T (f(std::type_identity<T>)) when target is this array's type
// constructor (typeConRep()); nothing otherwise.
template <class T, class F>
auto dataCast1(const Platform::TypeRep& target, F&& f) {
  return Data::Vector::Generic::dataCast<T>(typeConRep(), target, std::forward<F>(f));
}
// A cast to a two-parameter type constructor: never.
template <class T, class F>
std::optional<std::monostate> dataCast2(const Platform::TypeRep&, F&&) {
  return std::nullopt;
}

}  // namespace Data::Vector::Unboxed

// The element type's list form of the elements ("[1,2,3]"), whatever the
// precedence.
template <class T>
  requires Platform::Showable<T>
struct Platform::Show<Data::Vector::Unboxed::Base::Vector<T>> {
  static void showsPrec(int d, const Data::Vector::Unboxed::Base::Vector<T>& v, std::string& out) {
    Data::Vector::Generic::showsPrec(d, v, out);
  }
};

// The element type's list form, read as it reads; an array per parse, built
// as fromList builds.
template <class T>
  requires Platform::Readable<T>
struct Platform::Read<Data::Vector::Unboxed::Base::Vector<T>> {
  static Platform::Parses<Data::Vector::Unboxed::Base::Vector<T>> readsPrec(int d, std::string_view s) {
    return Data::Vector::Generic::readPrec<Data::Vector::Unboxed::Base::Vector<T>>(d, s);
  }
};

// a <> b is a ++ b.
template <class T>
struct Data::Semigroup::Semigroup<Data::Vector::Unboxed::Base::Vector<T>> {
  static Data::Vector::Unboxed::Base::Vector<T> combine(const Data::Vector::Unboxed::Base::Vector<T>& a,
                                                        const Data::Vector::Unboxed::Base::Vector<T>& b) {
    return Data::Vector::Generic::append(a, b);
  }
};

// The unit is mempty; mappend is <>.
template <class T>
struct Data::Monoid::Monoid<Data::Vector::Unboxed::Base::Vector<T>> {
  using V = Data::Vector::Unboxed::Base::Vector<T>;
  static V mempty() { return Data::Vector::Unboxed::mempty<T>(); }
  static V mappend(const V& a, const V& b) { return Data::Vector::Generic::append(a, b); }
};
