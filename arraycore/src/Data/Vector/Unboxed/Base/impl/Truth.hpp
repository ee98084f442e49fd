#pragma once
// Truth values: one byte per element, 0x00 for false and 0x01 for true as
// every write stores them; a read takes any non-zero byte for true (bytes
// never written, or copied from such, hold anything). The storage, limits
// and block routines are those of the one-byte scalars; an initialised array
// reads all false. All and Any are the arrays of the truth value they hold.
#include <cstdint>

#include <Data/Semigroup/Internal.hpp>
#include <Data/Vector/Unboxed/Base/impl/Held.hpp>
#include <Data/Vector/Unboxed/Base/impl/Scalar.hpp>

namespace Data::Vector::Unboxed::Base {

template <>
struct StoredAs<bool> {
  using Repr = std::uint8_t;
  static std::uint8_t in(bool x) noexcept { return x ? 1 : 0; }
  static bool out(std::uint8_t b) noexcept { return b != 0; }
};

template <>
struct StoredAs<Data::Semigroup::Internal::All> {
  using Repr = bool;
  static bool in(const Data::Semigroup::Internal::All& x) noexcept { return x.getAll; }
  static Data::Semigroup::Internal::All out(bool b) noexcept { return {b}; }
};

template <>
struct StoredAs<Data::Semigroup::Internal::Any> {
  using Repr = bool;
  static bool in(const Data::Semigroup::Internal::Any& x) noexcept { return x.getAny; }
  static Data::Semigroup::Internal::Any out(bool b) noexcept { return {b}; }
};

}  // namespace Data::Vector::Unboxed::Base
