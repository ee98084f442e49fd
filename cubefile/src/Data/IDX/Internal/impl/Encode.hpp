#pragma once
// The writers of the two file kinds, all fields big-endian:
//
//   data file   00 00 <type code> <dimension count D> <D sizes, 32-bit>
//               <the elements, each in its type's width>
//   label file  00 00 08 01 <count L, 32-bit> <L bytes>
//
// Type codes: IDXUnsignedByte 08, IDXSignedByte 09, IDXShort 0B, IDXInt 0C,
// IDXFloat 0D, IDXDouble 0E.
//
// A writer first makes sure its file reads back with the same shape: a data
// set needs at most 255 dimensions, sizes that fit 32 signed bits, exactly
// as many elements as a reader takes from the sizes (their product wrapped
// to 64 bits, one when there are none, none when it is below 1), and, when
// it has elements, content of its type's kind; labels must number fewer
// than 2^31. Otherwise it raises before producing any byte. Element values
// are written as the low bits of their width (-1 as an unsigned byte is FF),
// labels as their low 8 bits.
#include <cubefile_export.h>

#include <cstdint>
#include <string>
#include <vector>

#include <Data/Binary.hpp>
#include <Data/IDX/Internal/impl/Model.hpp>
#include <Platform/Int.hpp>

namespace Data::IDX::Internal {

using Data::Binary::Builder;

// The one-byte code of a content type.
CUBEFILE_API std::uint8_t typeCode(IDXContentType t) noexcept;

// x as one element of the integral type t: the low 8, 16 or 32 bits,
// big-endian. "IDX.putIntegral IDXFloat" (or IDXDouble) for the
// floating-point types.
CUBEFILE_API void putIntegral(IDXContentType t, Int x, Builder& out);
// x as one element of the floating-point type t: rounded to single precision
// (beyond its range: an infinity of the same sign) or as it is, its bit
// pattern big-endian. The pattern-match failure of putReal for the integral
// types.
CUBEFILE_API void putReal(IDXContentType t, double x, Builder& out);

// The bytes of one data file, produced a buffer at a time. The constructor
// makes the checks above and raises; emit then cannot fail.
class CUBEFILE_API DataEmitter {
 public:
  explicit DataEmitter(IDXData d);
  // Writes at most `room` (>= 8) bytes; gives how many, 0 at the end.
  Int emit(unsigned char* out, Int room);

 private:
  IDXData d_;
  std::string header_;  // the type, the count and the sizes
  Int headerAt_ = 0;
  Int next_ = 0;  // the next element to write
};

// The bytes of one label file, likewise.
class CUBEFILE_API LabelsEmitter {
 public:
  explicit LabelsEmitter(IDXLabels l);
  Int emit(unsigned char* out, Int room);

 private:
  IDXLabels l_;
  Int headerAt_ = 0;
  Int next_ = 0;
};

namespace detail {
// The failure of putIntegral for a floating-point type, and of putReal for
// an integral one.
[[noreturn]] CUBEFILE_API void failPutIntegral(IDXContentType t);
[[noreturn]] CUBEFILE_API void failPutReal();

// The list encoding of values written by the emitter E: every value is
// checked before the count is written, so a refused one writes nothing.
template <class E, class R>
void putCheckedList(const R& xs, Builder& out) {
  std::vector<E> es;
  for (const auto& x : xs) es.emplace_back(x);
  out.word64be(static_cast<std::uint64_t>(es.size()));
  for (E& e : es) emitInto(e, out);
}
}  // namespace detail

}  // namespace Data::IDX::Internal
