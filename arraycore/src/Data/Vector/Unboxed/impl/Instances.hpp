#pragma once
// The standard instances of unboxed arrays. The operators == and <=> live in
// namespace Data::Vector::Unboxed::Base, beside the array types, where lookup by argument finds them; the text form,
// reading, full evaluation and reflection are specialisations of the
// platform's traits (Platform::Show, Platform::Read, Platform::NFData, ...).
// Each is a short forward to the one generic helper (Generic::eq,
// Generic::cmp, Generic::showsPrec, Generic::readPrec, the reflection helpers
// of the generic module).
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Unboxed/impl/Type.hpp>
#include <Platform/CallStack.hpp>
#include <Platform/Data.hpp>
#include <Platform/Show.hpp>

namespace Data::Vector::Unboxed {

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

template <class T>
  requires Platform::Showable<T>
struct Platform::Show<Data::Vector::Unboxed::Base::Vector<T>> {
  static void showsPrec(int d, const Data::Vector::Unboxed::Base::Vector<T>& v, std::string& out) {
    Data::Vector::Generic::showsPrec(d, v, out);
  }
};
