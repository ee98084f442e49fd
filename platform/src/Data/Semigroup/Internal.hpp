#pragma once
// The single-value wrappers of the standard library's combining classes:
// Dual (combination reversed), Sum, Product, All (conjunction), Any
// (disjunction) and Alt (the alternative of a container). Each is exactly
// the value it holds.
#include <Data/Functor.hpp>

namespace Data::Semigroup::Internal {

template <class A>
struct Dual {
  A getDual;
  friend bool operator==(const Dual&, const Dual&) = default;
};
template <class A>
struct Sum {
  A getSum;
  friend bool operator==(const Sum&, const Sum&) = default;
};
template <class A>
struct Product {
  A getProduct;
  friend bool operator==(const Product&, const Product&) = default;
};
struct All {
  bool getAll;
  friend bool operator==(const All&, const All&) = default;
};
struct Any {
  bool getAny;
  friend bool operator==(const Any&, const Any&) = default;
};
// The container F of A's (F a kind, as in Data::Functor).
template <class F, class A>
struct Alt {
  Data::Functor::App<F, A> getAlt;
  friend bool operator==(const Alt&, const Alt&) = default;
};

}  // namespace Data::Semigroup::Internal
