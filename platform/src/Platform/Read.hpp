#pragma once
// Reading text forms. A type is read through its Read<T> specialisation:
//
//   template <> struct Platform::Read<T> {
//     static Parses<T> readsPrec(int d, std::string_view s);
//     // optional: static Parses<std::vector<T>> readListPrec(int d, std::string_view s);
//   };
//
// readsPrec gives every parse of a value at the front of s, read inside an
// expression of precedence d, each with the rest of the input. White space
// may surround every token and any value may stand in parentheses. Lists
// default to [a,b,c], elements at precedence 0.
#include <cctype>
#include <concepts>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <Platform/Show.hpp>
#include <Platform/Trait.hpp>

namespace Platform {

template <class T>
using Parses = std::vector<std::pair<T, std::string_view>>;

template <class T>
struct Read {
  // Marks the primary template: Readable<T> is false until Read<T> is specialised.
  using Unspecialised = void;
};

template <class T>
concept Readable = Specialised<Read<std::remove_cvref_t<T>>>;

namespace detail {

inline std::string_view skipSpace(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  return s;
}

// s after the token `c` (and the white space before it), or nothing.
inline bool expectChar(std::string_view& s, char c) {
  std::string_view t = skipSpace(s);
  if (t.empty() || t.front() != c) return false;
  s = t.substr(1);
  return true;
}

// The parses of body at the front of s, and those of body in any number of
// parentheses (inside them the precedence starts again at 0).
template <class T, class Body>
Parses<T> withParens(int d, std::string_view s, const Body& body) {
  Parses<T> out = body(d, s);
  std::string_view t = s;
  if (expectChar(t, '(')) {
    for (auto& [x, rest] : withParens<T>(0, t, body)) {
      std::string_view r = rest;
      if (expectChar(r, ')')) out.emplace_back(std::move(x), r);
    }
  }
  return out;
}

}  // namespace detail

template <Readable T>
Parses<T> readsPrec(int d, std::string_view s) {
  return Read<std::remove_cvref_t<T>>::readsPrec(d, s);
}

// The standard list form [a,b,c] of elements read by readElem(0, s).
template <class T, class F>
Parses<std::vector<T>> readListWith(std::string_view s, const F& readElem) {
  return detail::withParens<std::vector<T>>(0, s, [&readElem](int, std::string_view in) {
    Parses<std::vector<T>> out;
    std::string_view t = in;
    if (!detail::expectChar(t, '[')) return out;
    // Every way of reading the elements, breadth first over the choices.
    struct Partial {
      std::vector<T> xs;
      std::string_view rest;
    };
    std::vector<Partial> frontier;
    {
      std::string_view e = t;
      if (detail::expectChar(e, ']')) out.emplace_back(std::vector<T>{}, e);
      for (auto& [x, rest] : readElem(0, t)) frontier.push_back({std::vector<T>{std::move(x)}, rest});
    }
    while (!frontier.empty()) {
      std::vector<Partial> next;
      for (Partial& p : frontier) {
        std::string_view r = p.rest;
        if (detail::expectChar(r, ']')) out.emplace_back(p.xs, r);
        r = p.rest;
        if (detail::expectChar(r, ','))
          for (auto& [x, rest] : readElem(0, r)) {
            std::vector<T> xs = p.xs;
            xs.push_back(std::move(x));
            next.push_back({std::move(xs), rest});
          }
      }
      frontier = std::move(next);
    }
    return out;
  });
}

// The list form of T: the type's own when it has one, the standard one
// otherwise. The precedence is not used by the standard form.
template <Readable T>
Parses<std::vector<T>> readListPrec(int d, std::string_view s) {
  using U = std::remove_cvref_t<T>;
  if constexpr (requires { Read<U>::readListPrec(d, s); }) {
    return Read<U>::readListPrec(d, s);
  } else {
    return readListWith<U>(s, [](int e, std::string_view in) { return Read<U>::readsPrec(e, in); });
  }
}

// Integers (the types shown as numbers) in decimal, 0x hexadecimal or 0o
// octal; a minus sign up to precedence 6. A literal beyond the type's range
// wraps, as fixed-width integers do.
template <class T>
  requires detail::ShownAsInteger<T>
struct Read<T> {
  static Parses<T> readsPrec(int d, std::string_view s) {
    return detail::withParens<T>(d, s, [](int e, std::string_view in) {
      Parses<T> out;
      std::string_view t = detail::skipSpace(in);
      bool negative = false;
      if (!t.empty() && t.front() == '-') {
        if (e > 6) return out;
        negative = true;
        t = detail::skipSpace(t.substr(1));
      }
      std::uint64_t base = 10;
      if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X' || t[1] == 'o' || t[1] == 'O')) {
        const std::uint64_t b = (t[1] == 'x' || t[1] == 'X') ? 16 : 8;
        if (digit(t[2], b) >= 0) {
          base = b;
          t.remove_prefix(2);
        }
      }
      std::uint64_t value = 0;
      std::size_t k = 0;
      for (; k < t.size() && digit(t[k], base) >= 0; ++k)
        value = value * base + static_cast<std::uint64_t>(digit(t[k], base));
      if (k == 0) return out;
      if (negative) value = std::uint64_t{0} - value;
      out.emplace_back(static_cast<T>(value), t.substr(k));
      return out;
    });
  }

 private:
  static int digit(char c, std::uint64_t base) {
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    return v >= 0 && static_cast<std::uint64_t>(v) < base ? v : -1;
  }
};

}  // namespace Platform
