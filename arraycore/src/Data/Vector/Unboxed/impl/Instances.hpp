#pragma once
// The standard instances of unboxed arrays. The operators == and <=> live in
// namespace Data::Vector::Unboxed::Base, beside the array types, where lookup by argument finds them; the text form,
// reading, full evaluation and reflection are specialisations of the
// platform's traits (Platform::Show, Platform::Read, Platform::NFData, ...).
// Each is a short forward to the one generic helper (Generic::eq,
// Generic::cmp, Generic::showsPrec, Generic::readPrec, the reflection helpers
// of the generic module).
#include <string>

#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Unboxed/impl/Type.hpp>
#include <Platform/Show.hpp>

template <class T>
  requires Platform::Showable<T>
struct Platform::Show<Data::Vector::Unboxed::Base::Vector<T>> {
  static void showsPrec(int d, const Data::Vector::Unboxed::Base::Vector<T>& v, std::string& out) {
    Data::Vector::Generic::showsPrec(d, v, out);
  }
};
