#pragma once
// The single-value wrappers of module Data.Semigroup: Min, Max, First, Last
// (the smaller, larger, first or last of two) and WrappedMonoid (a monoid
// seen as a semigroup), each exactly the value it holds; and Arg, a value
// with a payload that takes no part in comparing it.
namespace Data::Semigroup {

template <class A>
struct Min {
  A getMin;
  friend bool operator==(const Min&, const Min&) = default;
};
template <class A>
struct Max {
  A getMax;
  friend bool operator==(const Max&, const Max&) = default;
};
template <class A>
struct First {
  A getFirst;
  friend bool operator==(const First&, const First&) = default;
};
template <class A>
struct Last {
  A getLast;
  friend bool operator==(const Last&, const Last&) = default;
};
template <class A>
struct WrappedMonoid {
  A unwrapMonoid;
  friend bool operator==(const WrappedMonoid&, const WrappedMonoid&) = default;
};
// Arg x p: compared by x alone.
template <class A, class B>
struct Arg {
  A value;
  B payload;
  friend bool operator==(const Arg& a, const Arg& b) { return a.value == b.value; }
};

}  // namespace Data::Semigroup
