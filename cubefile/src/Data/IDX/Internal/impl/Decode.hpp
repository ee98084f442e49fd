#pragma once
// The readers of the two file kinds.
//
// They are as lenient as the format allows: any two leading bytes (any four
// for a label file), negative sizes and counts (no elements), a product of
// sizes that wraps around, and bytes after the value are all accepted. They
// fail with "Unrecognized IDX content type: <byte>" for a type code that is
// not assigned and with "not enough bytes" when the input ends inside a field.
//
// Memory follows the bytes read, never the header's claims: content storage
// grows only to hold elements whose bytes have arrived or that the input is
// known to hold, so a short input claiming 2^62 elements fails at once.
#include <cubefile_export.h>

#include <concepts>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include <Data/Binary.hpp>
#include <Data/IDX/Internal/impl/Model.hpp>
#include <Data/Primitive/ByteArray.hpp>
#include <Data/Vector/Internal/Growth.hpp>
#include <Data/Vector/Primitive/Mutable.hpp>
#include <Platform/Error.hpp>
#include <Platform/Int.hpp>

namespace Data::IDX::Internal {

using Data::Binary::getDouble;
using Data::Binary::getFloat;
using Data::Binary::getInt16;
using Data::Binary::getInt32;
using Data::Binary::getInt8;
using Data::Binary::Input;

// The number of elements in one piece of readContent in the file readers.
inline constexpr Int pieceSize = 500;

// get of IDXContentType: one byte, its type code.
CUBEFILE_API IDXContentType getContentType(Input& in);
// get of IDXData and of IDXLabels: one data file, one label file.
CUBEFILE_API IDXData getData(Input& in);
CUBEFILE_API IDXLabels getLabels(Input& in);

// A piece reader from an element reader: given m, reads max(m, 0) elements
// with `element`, each passed through `convert`, into an array of T. Its
// storage grows with the elements read (by the array library's growth rule),
// not with m.
template <class T, class E, class C>
auto pieceReader(E element, C convert) {
  return [element = std::move(element), convert = std::move(convert)](Input& in, Int m) -> UVector<T> {
    using MV = Data::Vector::Primitive::Mutable::MVector<T>;
    MV buf;
    Int k = 0;
    for (; k < m; ++k) {
      const T x = static_cast<T>(convert(element(in)));
      Data::Vector::Internal::growToFit(buf, k + 1);
      buf.data()[k] = x;
    }
    return UVector<T>(0, k, Data::Primitive::unsafeFreezeByteArray(buf.byteArray()));
  };
}

// The decoder of n elements of T read in pieces: one piece of n mod c
// elements (floored), then n div c pieces of c, concatenated in that order
// into one new array. For n <= c it is the one piece read(n). A piece size of
// 0 with n > 0 raises the division-by-zero error when the first piece is due.
template <class T, class R>
auto readContent(R read, Int c, Int n) {
  return [read = std::move(read), c, n](Input& in) -> UVector<T> {
    if (n <= c) return read(in, n);
    if (c == 0) Platform::divideByZero();
    // Floored division; c = -1 cannot overflow here since n > c.
    Int q = n / c, r = n % c;
    if (r != 0 && ((r < 0) != (c < 0))) {
      --q;
      r += c;
    }
    std::vector<UVector<T>> pieces;
    pieces.push_back(read(in, r));
    for (Int i = 0; i < q; ++i) pieces.push_back(read(in, c));
    Int total = 0;
    for (const auto& p : pieces) total = Data::Vector::Internal::addLengths(total, p.length());
    Data::Primitive::MutableByteArray out = Data::Vector::Primitive::Mutable::allocate<T>(total);
    Int at = 0;
    for (const auto& p : pieces) {
      if (p.length() > 0)
        std::memcpy(out.contents() + at * Int{sizeof(T)}, p.data(), static_cast<std::size_t>(p.length()) * sizeof(T));
      at += p.length();
    }
    return UVector<T>(0, total, Data::Primitive::unsafeFreezeByteArray(std::move(out)));
  };
}

// The decoders of IDXInts and IDXDoubles of n elements read with `element`:
// readContent with pieces of 500, each element converted to Int (its low 64
// bits) or to double.
template <class E>
auto buildIntResult(Int n, IDXContentType t, UVector<Int> dims, E element) {
  return [n, t, dims = std::move(dims), element = std::move(element)](Input& in) -> IDXData {
    auto toInt = [](const auto& x) -> Int {
      static_assert(std::integral<std::remove_cvref_t<decltype(x)>>, "buildIntResult reads integral elements");
      return static_cast<Int>(x);  // modular: the low 64 bits
    };
    return IDXInts{t, dims, readContent<Int>(pieceReader<Int>(element, toInt), pieceSize, n)(in)};
  };
}
template <class E>
auto buildDoubleResult(Int n, IDXContentType t, UVector<Int> dims, E element) {
  return [n, t, dims = std::move(dims), element = std::move(element)](Input& in) -> IDXData {
    auto toDouble = [](const auto& x) { return static_cast<double>(x); };
    return IDXDoubles{t, dims, readContent<double>(pieceReader<double>(element, toDouble), pieceSize, n)(in)};
  };
}

}  // namespace Data::IDX::Internal
