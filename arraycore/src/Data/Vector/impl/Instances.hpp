#pragma once
// The standard instances of boxed arrays. The operators == and <=> live in
// the module's namespace, beside the array types, where lookup by argument finds them; the text form,
// reading, full evaluation and reflection are specialisations of the
// platform's traits (Platform::Show, Platform::Read, Platform::NFData, ...).
// Each is a short forward to the one generic helper (Generic::eq,
// Generic::cmp, Generic::showsPrec, Generic::readPrec, the reflection helpers
// of the generic module).
#include <Data/Vector/Generic.hpp>
#include <Data/Vector/impl/Type.hpp>
#include <Platform/Call.hpp>
#include <Platform/Context.hpp>
#include <Platform/NFData.hpp>

namespace Data::Vector {

// r applied to every element in index order, each finishing before the next.
template <class R, class T>
Platform::Unit liftRnf(R r, const Vector<T>& v) {
  for (Int i = 0; i < v.length; ++i) (void)Platform::call(r, Data::Vector::Generic::unsafeIndex(v, i));
  return {};
}

// Every element of v fully evaluated, in index order; the first that fails
// raises. Slots outside v are not looked at.
template <Platform::NFDataOf T>
Platform::Unit rnf(const Vector<T>& v) {
  return liftRnf([](const T& x) { return Platform::rnf(x); }, v);
}

}  // namespace Data::Vector

template <Platform::NFDataOf T>
struct Platform::NFData<Data::Vector::Vector<T>> {
  static Platform::Unit rnf(const Data::Vector::Vector<T>& v) { return Data::Vector::rnf(v); }
};
