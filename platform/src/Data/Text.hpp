#pragma once
// Unicode text: a string of code points held as its UTF-8 bytes.
//
// A Text is always valid UTF-8: building one from bytes checks them and
// refuses invalid input (overlong forms, surrogates, code points above
// U+10FFFF, truncated sequences) with an error naming the byte offset.
// Texts compare by code points, which for UTF-8 is the order of the bytes
// read as unsigned values.
#include <arraycore_export.h>

#include <compare>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include <Platform/Int.hpp>

namespace Data::Text {

namespace detail {
// The offset of the first byte that does not belong to valid UTF-8, or
// s.size() when all of s is valid.
ARRAYCORE_API std::size_t invalidUtf8At(std::string_view s) noexcept;
[[noreturn]] ARRAYCORE_API void failInvalidUtf8(std::size_t at);
}  // namespace detail

class Text {
 public:
  // The empty text.
  Text() = default;
  // The text whose UTF-8 bytes are s; raises "Data.Text: invalid UTF-8 at
  // byte <offset>" when they are not valid UTF-8.
  Text(std::string s) : bytes_(std::move(s)) { check(); }
  Text(std::string_view s) : bytes_(s) { check(); }
  Text(const char* s) : bytes_(s) { check(); }

  // Bytes the caller guarantees to be valid UTF-8; nothing is checked.
  static Text unsafeFromUtf8(std::string s) noexcept {
    Text t;
    t.bytes_ = std::move(s);
    return t;
  }

  // The UTF-8 bytes.
  const std::string& utf8() const noexcept { return bytes_; }
  std::string_view view() const noexcept { return bytes_; }
  bool empty() const noexcept { return bytes_.empty(); }
  // The length in bytes.
  Platform::Int byteLength() const noexcept { return static_cast<Platform::Int>(bytes_.size()); }

  friend bool operator==(const Text&, const Text&) = default;
  friend std::strong_ordering operator<=>(const Text& a, const Text& b) noexcept {
    const int c = a.bytes_.compare(b.bytes_);  // unsigned bytes: code point order
    return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
  }

 private:
  void check() const {
    const std::size_t at = detail::invalidUtf8At(bytes_);
    if (at != bytes_.size()) [[unlikely]]
      detail::failInvalidUtf8(at);
  }
  std::string bytes_;
};

// The text of s (checked as the constructor does).
inline Text pack(std::string_view s) { return Text(s); }

}  // namespace Data::Text
