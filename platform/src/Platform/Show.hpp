#pragma once
// Text forms. A type is shown through its Show<T> specialisation:
//
//   template <> struct Platform::Show<T> {
//     static void showsPrec(int d, const T& x, std::string& out);   // appends
//     // optional: template <class R> static void showList(const R& xs, std::string& out);
//   };
//
// showsPrec appends the text of x to out as it reads inside an expression of
// precedence d (11 is function application), so a form that needs
// parentheses there adds them. Lists default to [a,b,c], elements at 0.
#include <charconv>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <ranges>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include <Platform/Trait.hpp>
#include <Platform/Unit.hpp>

namespace Platform {

template <class T>
struct Show {
  // Marks the primary template: Showable<T> is false until Show<T> is specialised.
  using Unspecialised = void;
  static void showsPrec(int, const T&, std::string&) {
    static_assert(dependentFalse<T>, "no text form for this type: specialise Platform::Show<T>");
  }
};

template <class T>
concept Showable = Specialised<Show<std::remove_cvref_t<T>>>;

// Precedence of function application: arguments of a constructor are shown at it.
inline constexpr int appPrec = 11;

// Appends body's text, in parentheses when b holds.
template <class F>
void showParen(bool b, std::string& out, F&& body) {
  if (b) out += '(';
  body();
  if (b) out += ')';
}

template <Showable T>
void showsPrec(int d, const T& x, std::string& out) {
  Show<std::remove_cvref_t<T>>::showsPrec(d, x, out);
}

template <Showable T>
std::string show(const T& x) {
  std::string out;
  showsPrec(0, x, out);
  return out;
}

// The standard list form: [a,b,c], each element written by showElem(x, out).
template <std::ranges::input_range R, class F>
void showListWith(const R& xs, std::string& out, F&& showElem) {
  out += '[';
  bool first = true;
  for (const auto& x : xs) {
    if (!first) out += ',';
    first = false;
    showElem(x, out);
  }
  out += ']';
}

// A list of showable values: the type's own list form when it has one (a
// string literal for characters), the standard one otherwise.
template <std::ranges::input_range R>
  requires Showable<std::ranges::range_value_t<R>>
void showList(const R& xs, std::string& out) {
  using T = std::remove_cvref_t<std::ranges::range_value_t<R>>;
  if constexpr (requires { Show<T>::showList(xs, out); }) {
    Show<T>::showList(xs, out);
  } else {
    showListWith(xs, out, [](const T& x, std::string& o) { showsPrec(0, x, o); });
  }
}

namespace detail {
// The one-byte integers (std::int8_t, std::uint8_t) are numbers too; only
// the character types are not.
template <class T>
concept ShownAsInteger = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> &&
                         !std::same_as<T, wchar_t> && !std::same_as<T, char8_t> && !std::same_as<T, char16_t> &&
                         !std::same_as<T, char32_t>;
}  // namespace detail

// Integers in decimal; a negative one is parenthesised above precedence 6.
template <class T>
  requires detail::ShownAsInteger<T>
struct Show<T> {
  static void showsPrec(int d, T x, std::string& out) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, x);
    bool paren = false;
    if constexpr (std::is_signed_v<T>) paren = x < 0 && d > 6;
    if (paren) out += '(';
    out.append(buf, static_cast<std::size_t>(r.ptr - buf));
    if (paren) out += ')';
  }
};

// Floating point: the shortest digits that read back to the same value.
// With 0.1 <= |x| < 10^7 positional with at least one digit after the point
// (1.0, 0.1, 1234567.5); otherwise d.ddd e<exp> with at least one digit after
// the point and no '+' (1.0e-2, 1.0e7). 0.0, -0.0, Infinity, -Infinity, NaN.
// A negative value (-0.0 and -Infinity too) is parenthesised above 6.
template <std::floating_point T>
struct Show<T> {
  static void showsPrec(int d, T x, std::string& out) {
    if (std::isnan(x)) {
      out += "NaN";
      return;
    }
    const bool negative = std::signbit(x);
    const bool paren = negative && d > 6;
    if (paren) out += '(';
    if (negative) out += '-';
    const T a = std::fabs(x);
    if (std::isinf(a)) {
      out += "Infinity";
    } else if (a == 0) {
      out += "0.0";
    } else {
      // Shortest scientific form "d[.ddd]e[+-]xx": its digits and exponent.
      char buf[64];
      const auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific);
      std::string digits;
      const char* p = buf;
      for (; p != r.ptr && *p != 'e'; ++p)
        if (*p != '.') digits += *p;
      int e = 0;
      std::from_chars(*(p + 1) == '+' ? p + 2 : p + 1, r.ptr, e);
      // The value is 0.digits * 10^point; positional for 0.1 <= |x| < 10^7.
      const int point = e + 1;
      if (point >= 0 && point <= 7) {
        if (point == 0) {
          out += "0.";
          out += digits;
        } else {
          const auto k = static_cast<std::size_t>(point);
          if (digits.size() <= k) {
            out += digits;
            out.append(k - digits.size(), '0');
            out += ".0";
          } else {
            out.append(digits, 0, k);
            out += '.';
            out.append(digits, k);
          }
        }
      } else {
        out += digits[0];
        out += '.';
        if (digits.size() > 1)
          out.append(digits, 1);
        else
          out += '0';
        out += 'e';
        out += std::to_string(e);
      }
    }
    if (paren) out += ')';
  }
};

// Truth values: True, False.
template <>
struct Show<bool> {
  static void showsPrec(int, bool b, std::string& out) { out += b ? "True" : "False"; }
};

// Pairs: (a,b), each component at precedence 0.
template <class A, class B>
  requires Showable<A> && Showable<B>
struct Show<std::pair<A, B>> {
  static void showsPrec(int, const std::pair<A, B>& p, std::string& out) {
    out += '(';
    Platform::showsPrec(0, p.first, out);
    out += ',';
    Platform::showsPrec(0, p.second, out);
    out += ')';
  }
};

// Tuples of two components and more: (a,b,c), each at precedence 0.
template <class... T>
  requires(sizeof...(T) >= 2 && (Showable<T> && ...))
struct Show<std::tuple<T...>> {
  static void showsPrec(int, const std::tuple<T...>& t, std::string& out) {
    char sep = '(';
    std::apply(
        [&](const T&... x) {
          ((out += sep, Platform::showsPrec(0, x, out), sep = ','), ...);
        },
        t);
    out += ')';
  }
};

// The unit value: ().
template <>
struct Show<Unit> {
  static void showsPrec(int, Unit, std::string& out) { out += "()"; }
};

namespace detail {

// The ASCII names of the characters below space.
inline constexpr std::string_view asciiNames[32] = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",  "LF",  "VT",  "FF",  "CR",  "SO",  "SI",
    "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

// What the next character of a literal must not be, unescaped, after an
// escape: a digit after a numeric escape, an H after \SO (it would read as
// \SOH). Such a character is preceded by the empty escape \&.
enum class Guard { None, Digit, H };

// Appends c as it stands inside a character or string literal, without the
// escape of the literal's own quote.
inline Guard showLitChar(char32_t c, std::string& out) {
  if (c > 0x7F) {
    out += '\\';
    out += std::to_string(static_cast<std::uint32_t>(c));
    return Guard::Digit;
  }
  if (c == 0x7F) {
    out += "\\DEL";
    return Guard::None;
  }
  if (c == '\\') {
    out += "\\\\";
    return Guard::None;
  }
  if (c >= ' ') {
    out += static_cast<char>(c);
    return Guard::None;
  }
  static constexpr std::string_view letters = "abtnvfr";  // 7 to 13
  if (c >= 7 && c <= 13) {
    out += '\\';
    out += letters[c - 7];
    return Guard::None;
  }
  out += '\\';
  out += asciiNames[c];
  return c == 0x0E ? Guard::H : Guard::None;
}

// The string literal of the characters cs.
template <class R>
void showLitString(const R& cs, std::string& out) {
  out += '"';
  Guard guard = Guard::None;
  for (const char32_t c : cs) {
    if ((guard == Guard::Digit && c >= '0' && c <= '9') || (guard == Guard::H && c == 'H')) out += "\\&";
    if (c == '"') {
      out += "\\\"";
      guard = Guard::None;
    } else {
      guard = showLitChar(c, out);
    }
  }
  out += '"';
}

// The code point of the UTF-8 sequence at the front of s and its length in
// bytes, or length 0 when s does not start with a valid sequence (overlong
// forms, surrogates, code points above U+10FFFF and truncated sequences are
// not valid).
inline std::pair<char32_t, std::size_t> decodeUtf8(std::string_view s) {
  if (s.empty()) return {0, 0};
  const auto c = static_cast<unsigned char>(s[0]);
  if (c < 0x80) return {c, 1};
  std::size_t len = 0;
  char32_t v = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
    v = c & 0x1Fu;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    v = c & 0x0Fu;
    if (c == 0xE0) lo = 0xA0;
    else if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    v = c & 0x07u;
    if (c == 0xF0) lo = 0x90;
    else if (c == 0xF4) hi = 0x8F;
  }
  if (len == 0 || s.size() < len) return {0, 0};
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[k]);
    if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF)) return {0, 0};
    v = (v << 6) | (b & 0x3Fu);
  }
  return {v, len};
}

}  // namespace detail

// Characters (char32_t, a code point): 'x', with the escapes of
// showLitChar and \'. A list of characters is a string literal: "x\"y".
template <>
struct Show<char32_t> {
  static void showsPrec(int, char32_t c, std::string& out) {
    out += '\'';
    if (c == '\'') out += "\\'";
    else detail::showLitChar(c, out);
    out += '\'';
  }
  template <class R>
  static void showList(const R& cs, std::string& out) {
    detail::showLitString(cs, out);
  }
};

// Strings (std::string, UTF-8 text): the string literal of their code
// points. A byte that does not belong to valid UTF-8 shows as U+FFFD.
template <>
struct Show<std::string> {
  static void showsPrec(int, const std::string& s, std::string& out) {
    std::u32string cs;
    for (std::string_view t = s; !t.empty();) {
      const auto [c, len] = detail::decodeUtf8(t);
      cs += len == 0 ? char32_t{0xFFFD} : c;
      t.remove_prefix(len == 0 ? 1 : len);
    }
    detail::showLitString(cs, out);
  }
};

}  // namespace Platform
