#pragma once
// The standard instances of foreign-memory arrays. The operators == and <=>
// live in the module's namespace, beside the array type, where lookup by
// argument finds them; the text form, reading, full evaluation and combining
// are specialisations of the platform's traits (Platform::Show,
// Platform::Read, Platform::NFData, Data::Semigroup::Semigroup,
// Data::Monoid::Monoid); mempty and reflection are also functions of the
// module (the other combining operations are the generic ones). Each is a short
// forward to the one generic helper.
#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <Data/Monoid.hpp>
#include <Data/Semigroup.hpp>
#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Storable/impl/Type.hpp>
#include <Platform/CallStack.hpp>
#include <Platform/Context.hpp>
#include <Platform/Data.hpp>
#include <Platform/NFData.hpp>
#include <Platform/Ordering.hpp>
#include <Platform/Read.hpp>
#include <Platform/Show.hpp>

namespace Data::Vector::Storable {

// Equal lengths (decided without reading an element), then equal elements
// pair by pair, the first unequal pair ending the walk.
template <class T>
bool operator==(const Vector<T>& a, const Vector<T>& b) {
  return Data::Vector::Generic::eq(a, b);
}

// Lexicographic by the elements' order; a proper prefix is less. Stops at
// the first pair that is not equivalent.
template <class T>
std::weak_ordering operator<=>(const Vector<T>& a, const Vector<T>& b) {
  return Platform::toWeakOrdering(Data::Vector::Generic::cmp(a, b));
}

// Full evaluation given an element's (not needed: the elements are raw
// memory and are not read).
template <class R, class T>
Platform::Unit liftRnf(const R&, const Vector<T>&) noexcept {
  return {};
}

// Combining: a <> b is a ++ b (combine, sconcat, stimes and mconcat are the
// generic ones); the unit is one empty array per element type, made on first
// use and shared (empty() makes a block of its own at every call).
template <class T>
Vector<T> mempty() {
  static const Vector<T> unit = Data::Vector::Generic::empty<Vector<T>>();
  return unit;
}

// ---------------------------------------------------------------------------
// Reflection: to the reflection interface an array is the one constructor
// "fromList" of the type "Data.Vector.Storable.Vector", applied to one field,
// the list of its elements. The descriptions are made once, on first use.
// gfoldl, dataCast2 and the maps over fields (gmapT, gmapQ, ...) are the
// generic ones.

// Stands for the type constructor Vector, with no element type applied.
struct VectorCon {};

// The type description: algebraic, with the one constructor "fromList".
template <class T>
Platform::DataType dataTypeOf(const Vector<T>&) {
  static const Platform::DataType dt = Data::Vector::Generic::mkVecType("Data.Vector.Storable.Vector");
  return dt;
}

// The constructor of every array, the empty one included: "fromList".
template <class T>
Platform::Constr toConstr(const Vector<T>& v) {
  static const Platform::Constr c = Data::Vector::Storable::dataTypeOf(v).constrs->front();
  return c;
}

// The type representation of Vector<T>, and of the type constructor alone.
template <class T>
Platform::TypeRep typeOf(const Vector<T>&) {
  return Platform::typeRep<Vector<T>>();
}
inline Platform::TypeRep typeConRep() { return Platform::typeRep<VectorCon>(); }

// For V, an array type of this module: k(tag of the element list type,
// z(fromList)) for the constructor "fromList"; "gunfold" for any other, with
// a fixed chain that ends at `gunfold` in this module.
template <class V, class K, class Z>
decltype(auto) gunfold(K&& k, Z&& z, const Platform::Constr& c) {
  static const Platform::CallStack chain = Platform::CallStack().push("gunfold", site::gunfoldInGunfold);
  return Data::Vector::Generic::gunfold<V>(chain, std::forward<K>(k), std::forward<Z>(z), c);
}

// f taken at T (f(std::type_identity<T>)) when target is this array's type
// constructor (typeConRep()); nothing otherwise.
template <class T, class F>
auto dataCast1(const Platform::TypeRep& target, F&& f) {
  return Data::Vector::Generic::dataCast<T>(typeConRep(), target, std::forward<F>(f));
}

}  // namespace Data::Vector::Storable

// The element type's list form of the elements ("[1,2,3]"; a string literal
// for characters), whatever the precedence.
template <class T>
  requires Platform::Showable<T>
struct Platform::Show<Data::Vector::Storable::Vector<T>> {
  static void showsPrec(int d, const Data::Vector::Storable::Vector<T>& v, std::string& out) {
    Data::Vector::Generic::showsPrec(d, v, out);
  }
};

// The element type's list form, read as it reads; an array per parse, built
// as fromList builds.
template <class T>
  requires Platform::Readable<T>
struct Platform::Read<Data::Vector::Storable::Vector<T>> {
  static Platform::Parses<Data::Vector::Storable::Vector<T>> readsPrec(int d, std::string_view s) {
    return Data::Vector::Generic::readPrec<Data::Vector::Storable::Vector<T>>(d, s);
  }
};

// The array's fields are values already, and its elements are raw memory,
// which is not read.
template <class T>
struct Platform::NFData<Data::Vector::Storable::Vector<T>> {
  static Platform::Unit rnf(const Data::Vector::Storable::Vector<T>&) noexcept { return {}; }
};

// a <> b is a ++ b.
template <class T>
struct Data::Semigroup::Semigroup<Data::Vector::Storable::Vector<T>> {
  static Data::Vector::Storable::Vector<T> combine(const Data::Vector::Storable::Vector<T>& a,
                                                   const Data::Vector::Storable::Vector<T>& b) {
    return Data::Vector::Generic::append(a, b);
  }
};

// The unit is mempty; mappend is <>.
template <class T>
struct Data::Monoid::Monoid<Data::Vector::Storable::Vector<T>> {
  using V = Data::Vector::Storable::Vector<T>;
  static V mempty() { return Data::Vector::Storable::mempty<T>(); }
  static V mappend(const V& a, const V& b) { return Data::Vector::Generic::append(a, b); }
};
