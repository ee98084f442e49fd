#pragma once
// The in-memory form of IDX content: the element types, the data set and the
// labels, with their equality, text forms and content conversions.
#include <cubefile_export.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include <Data/IDX/Package.hpp>
#include <Data/Vector/Unboxed.hpp>
#include <Platform/CallStack.hpp>
#include <Platform/Int.hpp>
#include <Platform/Show.hpp>

namespace Data::IDX::Internal {

using Platform::Int;

// The unboxed arrays of Int and double: offset, length (in elements) and a
// byte array holding 8-byte elements, exactly the primitive arrays.
template <class T>
using UVector = Data::Vector::Unboxed::Vector<T>;

inline constexpr std::string_view moduleName = "Data.IDX.Internal";
inline constexpr std::string_view sourceFile = "src/Data/IDX/Internal";

// The element types of IDX content, in their order.
enum class IDXContentType : std::uint8_t { IDXUnsignedByte, IDXSignedByte, IDXShort, IDXInt, IDXFloat, IDXDouble };
using enum IDXContentType;

// A data set of integral content (the elements widened to Int) ...
struct IDXInts {
  IDXContentType type;
  UVector<Int> dimensions;  // one size per dimension, outermost first
  UVector<Int> content;     // in file order
};
// ... or of floating-point content.
struct IDXDoubles {
  IDXContentType type;
  UVector<Int> dimensions;
  UVector<double> content;
};

// A data set: one of the two alternatives. Nothing ties the content type to
// the alternative, or the dimensions to the content length.
class IDXData {
 public:
  IDXData(IDXInts x) : v_(std::move(x)) {}
  IDXData(IDXDoubles x) : v_(std::move(x)) {}

  // The alternative, or null.
  const IDXInts* ints() const noexcept { return std::get_if<IDXInts>(&v_); }
  const IDXDoubles* doubles() const noexcept { return std::get_if<IDXDoubles>(&v_); }
  // f applied to whichever alternative this is.
  template <class F>
  decltype(auto) visit(F&& f) const {
    return std::visit(std::forward<F>(f), v_);
  }

 private:
  std::variant<IDXInts, IDXDoubles> v_;
};

// A label list: one Int per label.
struct IDXLabels {
  UVector<Int> labels;
};

// The content type.
inline IDXContentType idxType(const IDXData& d) {
  return d.visit([](const auto& x) { return x.type; });
}
// The dimensions. O(1), shared.
inline const UVector<Int>& idxDimensions(const IDXData& d) {
  return d.visit([](const auto& x) -> const UVector<Int>& { return x.dimensions; });
}
// Which alternative the data set is (the content type is not looked at).
inline bool isIDXReal(const IDXData& d) noexcept { return d.doubles() != nullptr; }
inline bool isIDXIntegral(const IDXData& d) noexcept { return d.ints() != nullptr; }

// The content as Int: the stored array itself for IDXInts (O(1), shared);
// for IDXDoubles each element rounded to the nearest integer, ties to even,
// with NaN, the infinities and values beyond Int giving the smallest Int.
// One allocation of exactly the content's length.
CUBEFILE_API UVector<Int> idxIntContent(const IDXData& d);
// The content as double: the stored array itself for IDXDoubles; for IDXInts
// each element converted to the nearest double, ties to even.
CUBEFILE_API UVector<double> idxDoubleContent(const IDXData& d);

// Equality: the alternative, then the content type, then the dimensions,
// then the content; lengths before elements; the first difference decides.
// Doubles compare as IEEE numbers (a NaN equals nothing; 0.0 equals -0.0).
CUBEFILE_API bool operator==(const IDXData& a, const IDXData& b);

// The name of a content type ("IDXUnsignedByte", ...).
CUBEFILE_API std::string_view contentTypeName(IDXContentType t) noexcept;

namespace detail {
CUBEFILE_API void showData(int d, const IDXData& x, std::string& out);
}  // namespace detail

}  // namespace Data::IDX::Internal

// The text forms: a content type by its name, at any precedence; a data set
// as "IDXInts IDXShort [1,3] [-1,0,7]", parenthesised at precedence 11 and above.
template <>
struct Platform::Show<Data::IDX::Internal::IDXContentType> {
  static void showsPrec(int, Data::IDX::Internal::IDXContentType t, std::string& out) {
    out += Data::IDX::Internal::contentTypeName(t);
  }
};
template <>
struct Platform::Show<Data::IDX::Internal::IDXData> {
  static void showsPrec(int d, const Data::IDX::Internal::IDXData& x, std::string& out) {
    Data::IDX::Internal::detail::showData(d, x, out);
  }
};
