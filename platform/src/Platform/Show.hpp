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
#include <iterator>
#include <ranges>
#include <string>
#include <type_traits>

#include <Platform/Trait.hpp>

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
template <class T>
concept ShownAsInteger = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> &&
                         !std::same_as<T, signed char> && !std::same_as<T, unsigned char> &&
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

}  // namespace Platform
