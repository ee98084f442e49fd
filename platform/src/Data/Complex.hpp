#pragma once
// Complex numbers x :+ y over a part type A: the real part, then the
// imaginary part.
namespace Data::Complex {

template <class A>
struct Complex {
  A realPart;
  A imagPart;
  friend bool operator==(const Complex&, const Complex&) = default;
};

}  // namespace Data::Complex
