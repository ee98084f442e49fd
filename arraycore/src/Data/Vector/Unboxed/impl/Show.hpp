#pragma once
// The text form: the generic one, the element type's list form over the
// elements in index order ("[1,2,3]", "[]"; a string literal for characters),
// whatever the precedence.
#include <string>

#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Unboxed/impl/Core.hpp>
#include <Platform/Show.hpp>

template <class T>
  requires Platform::Showable<T>
struct Platform::Show<Data::Vector::Unboxed::Base::Vector<T>> {
  static void showsPrec(int d, const Data::Vector::Unboxed::Base::Vector<T>& v, std::string& out) {
    Data::Vector::Generic::showsPrec(d, v, out);
  }
};
