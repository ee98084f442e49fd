#pragma once
// Const A B: a value of A, with B a type tag that holds nothing.
namespace Data::Functor::Const {

template <class A, class B>
struct Const {
  A getConst;
  friend bool operator==(const Const&, const Const&) = default;
};

}  // namespace Data::Functor::Const
