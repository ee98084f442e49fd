/*
 * Implements the arithmetic on size hints. Each operation branches on the forms of its operands,
 * which are plain values. It then either wraps the bounds in new deferred cells or forces them at
 * the call. The checked + and - force both bounds at once and raise through raiseAt with the fixed
 * sites from the header. The min and max combinations stay deferred until their result is read.
 * showsPrec is the one text writer, and show and showList reuse it.
 */
#include <Data/Vector/Fusion/Bundle/Size.hpp>
#include <Data/Vector/Fusion/Bundle/Size/Integer.hpp>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include <gmp.h>

#include <Platform/Error.hpp>

namespace Data::Vector::Fusion::Bundle::Size {

namespace {

using Form = Size::Form;

[[noreturn, gnu::cold]] void raiseAt(std::string message, const Platform::SrcLoc& loc) {
  Platform::raise(std::move(message), Platform::CallStack().push("error", loc));
}

[[noreturn, gnu::cold]] void underflowError(Int d) {
  raiseAt("Data.Vector.Fusion.Bundle.Size.checkedSubtract: underflow: " + std::to_string(d),
          site::checkedSubtractError);
}

Int checkedAdd(const Lazy<Int>& a, const Lazy<Int>& b) {
  const Int m = a.get();
  const Int n = b.get();
  const Int r = Platform::wrapAdd(m, n);
  // For nonnegative lengths, a wrapped sum falls below an operand exactly when it overflowed: m =
  // 2^63−1 and n = 1 wrap to −2^63, which is below both.
  if (r < m || r < n) overflowError(r);
  return r;
}

Int checkedSubtract(const Lazy<Int>& a, const Lazy<Int>& b) {
  const Int m = a.get();
  const Int n = b.get();
  const Int d = Platform::wrapSub(m, n);
  // Exact 3 − Exact 5 forms −2 and raises with −2 in the message.
  if (d < 0) underflowError(d);
  return d;
}

Lazy<Int> deferredMin(const Lazy<Int>& a, const Lazy<Int>& b) {
  // The lambda holds copies of both handles, so the operands may go away first; neither bound is
  // forced until the result is read.
  return Lazy<Int>::deferAfter(a, [a, b] {
    const Int m = a.get();
    const Int n = b.get();
    return std::min(m, n);
  });
}

Lazy<Int> deferredMax(const Lazy<Int>& a, const Lazy<Int>& b) {
  return Lazy<Int>::deferAfter(a, [a, b] {
    const Int m = a.get();
    const Int n = b.get();
    return std::max(m, n);
  });
}

// k mod 2^64, read as a two's-complement 64-bit integer.
Int wrapToInt(const mpz_class& k) {
  mpz_class low;
  // The floor remainder lies in [0, 2^64) even for negative k, so k = −1 gives 2^64−1, which the
  // cast reads back as −1.
  mpz_fdiv_r_2exp(low.get_mpz_t(), k.get_mpz_t(), 64);
  // For a zero remainder mpz_export writes no word, so this initial 0 is the result.
  std::uint64_t word = 0;
  mpz_export(&word, nullptr, -1, sizeof word, 0, 0, low.get_mpz_t());
  return static_cast<Int>(word);
}

}  // namespace

[[gnu::cold]] void overflowError(Int wrappedSum) {
  raiseAt("Data.Vector.Fusion.Bundle.Size.checkedAdd: overflow: " + std::to_string(wrappedSum), site::checkedAddError);
}

Size operator+(const Size& a, const Size& b) {
  if (a.isUnknown() || b.isUnknown()) return Unknown();
  const Int r = checkedAdd(a.bound(), b.bound());
  // A mixed pair gives Max: Exact 3 + Max 4 is Max 7.
  return a.isExact() && b.isExact() ? Exact(r) : Max(r);
}

Size operator-(const Size& a, const Size& b) {
  switch (a.form()) {
    case Form::Unknown:
      return Unknown();
    case Form::Exact:
      switch (b.form()) {
        case Form::Exact:
          return Exact(checkedSubtract(a.bound(), b.bound()));
        case Form::Max:
          // Taking away a Max-bounded run removes between zero and all of its elements, so only
          // a's own bound survives, unchecked and in the same cell.
          return Max(a.bound());
        case Form::Unknown:
          return Unknown();
      }
      break;
    case Form::Max:
      if (b.isExact()) return Max(checkedSubtract(a.bound(), b.bound()));
      return a;
  }
  __builtin_unreachable();
}

[[gnu::cold]] Size operator*(const Size&, const Size&) {
  raiseAt("vector: internal error * for Bundle.size isn't defined", site::mulError);
}

[[gnu::cold]] Size abs(const Size&) {
  raiseAt("vector: internal error abs for Bundle.size isn't defined", site::absError);
}

[[gnu::cold]] Size signum(const Size&) {
  raiseAt("vector: internal error signum for Bundle.size isn't defined", site::signumError);
}

// For n > 0, Exact 0 − Exact n raises underflow, while Exact 0 − Max n is Max 0.
Size negate(const Size& h) { return exactZero() - h; }

Size fromInteger(const mpz_class& k) {
  return Exact(Lazy<Int>::defer([k] { return wrapToInt(k); }));
}

Size smaller(const Size& a, const Size& b) {
  switch (a.form()) {
    case Form::Exact:
      switch (b.form()) {
        case Form::Exact:
          return Exact(deferredMin(a.bound(), b.bound()));
        case Form::Max:
          return Max(deferredMin(a.bound(), b.bound()));
        case Form::Unknown:
          // A zip is no longer than a, so the result is Max of a's own cell.
          return Max(a.bound());
      }
      break;
    case Form::Max:
      if (b.isUnknown()) return a;
      return Max(deferredMin(a.bound(), b.bound()));
    case Form::Unknown:
      switch (b.form()) {
        case Form::Exact:
          return Max(b.bound());
        case Form::Max:
          return b;
        case Form::Unknown:
          return Unknown();
      }
      break;
  }
  __builtin_unreachable();
}

Size larger(const Size& a, const Size& b) {
  if (a.isUnknown() || b.isUnknown()) return Unknown();
  if (a.form() == b.form()) return Size(a.form(), deferredMax(a.bound(), b.bound()));
  // One Exact and one Max: the Max one if its bound is strictly greater,
  // else the Exact one.
  const Int m = a.bound().get();
  const Int n = b.bound().get();
  // Both bounds are forced here: Exact 3 against Max 5 gives the Max; Exact 5 against Max 5 gives
  // the Exact one.
  if (a.isExact()) return m < n ? b : a;
  return n < m ? a : b;
}

Size smallerThan(Int k, const Size& h) { return smallerThan(Lazy<Int>::value(k), h); }

Size smallerThan(const Lazy<Int>& k, const Size& h) {
  if (h.isUnknown()) return Unknown();
  return Size(h.form(), deferredMin(k, h.bound()));
}

Size clampedSubtract(const Size& a, const Size& b) {
  if (a.isUnknown() || b.isUnknown()) return Unknown();
  if (a.isExact()) {
    if (b.isMax()) return Max(a.bound());
    // Clamped at zero, so Exact 3 against Exact 5 gives Exact 0 instead of raising.
    return Exact(Lazy<Int>::deferAfter(a.bound(), [x = a.bound(), y = b.bound()] {
      const Int xv = x.get();
      const Int yv = y.get();
      return std::max(Int{0}, Platform::wrapSub(xv, yv));
    }));
  }
  if (b.isMax()) return a;
  const Int x = a.bound().get();
  const Int y = b.bound().get();
  // Unlike the Exact branch, this forces both bounds now: Max 7 less Exact 3 is Max 4, while Max 3
  // less Exact 5 (or 3) is Exact 0.
  return y < x ? Max(Platform::wrapSub(x, y)) : exactZero();
}

Size toMax(const Size& h) { return h.isExact() ? Max(h.bound()) : h; }

// A Max or Unknown hint is not forced.
Int lowerBound(const Size& h) { return h.isExact() ? h.bound().get() : 0; }

std::optional<Int> upperBound(const Size& h) {
  if (h.isUnknown()) return std::nullopt;
  return h.bound().get();
}

bool operator==(const Size& a, const Size& b) {
  if (a.form() != b.form()) return false;
  // Two Unknowns are equal without forcing anything.
  if (a.isUnknown()) return true;
  const Int m = a.bound().get();
  const Int n = b.bound().get();
  return m == n;
}

void showsPrec(int d, const Size& h, std::string& out) {
  if (h.isUnknown()) {
    out += "Unknown";
    return;
  }
  // showsPrec at 11 of Exact 3 writes "(Exact 3)"; Unknown is never parenthesised.
  Platform::showParen(d >= Platform::appPrec, out, [&] {
    out += h.isExact() ? "Exact " : "Max ";
    Platform::showsPrec(Platform::appPrec, h.bound().get(), out);
  });
}

std::string show(const Size& h) {
  std::string out;
  showsPrec(0, h, out);
  return out;
}

void showList(std::span<const Size> hs, std::string& out) {
  Platform::showListWith(hs, out, [](const Size& h, std::string& o) { showsPrec(0, h, o); });
}

}  // namespace Data::Vector::Fusion::Bundle::Size
