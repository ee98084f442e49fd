#include <Data/Scientific.hpp>

#include <charconv>
#include <cmath>
#include <cstring>

namespace Data::Scientific {

namespace {

// Point positions and exponents of the texts can leave Int's range
// (1e9223372036854775807 has 2 digits before its point).
using Wide = __int128;

// The exact number of decimal digits of |c|, c != 0.
Int digitCount(const mpz_class& c) {
  if (mpz_fits_slong_p(c.get_mpz_t())) {
    unsigned long v = mpz_get_ui(c.get_mpz_t());  // |c|
    Int n = 1;
    while (v >= 10) {
      v /= 10;
      ++n;
    }
    return n;
  }
  const std::size_t d = mpz_sizeinbase(c.get_mpz_t(), 10);  // exact or one too many
  mpz_class p;
  mpz_ui_pow_ui(p.get_mpz_t(), 10, d - 1);
  return static_cast<Int>(mpz_cmpabs(c.get_mpz_t(), p.get_mpz_t()) < 0 ? d - 1 : d);
}

// Appends the decimal digits of |c|.
void appendAbsDigits(const mpz_class& c, std::string& out) {
  if (mpz_fits_slong_p(c.get_mpz_t())) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, mpz_get_ui(c.get_mpz_t()));
    out.append(buf, r.ptr);
    return;
  }
  const std::size_t at = out.size();
  out.resize(at + mpz_sizeinbase(c.get_mpz_t(), 10) + 2);
  char* s = out.data() + at;
  mpz_get_str(s, 10, c.get_mpz_t());
  std::size_t n = std::strlen(s);
  if (s[0] == '-') {
    std::memmove(s, s + 1, n - 1);
    --n;
  }
  out.resize(at + n);
}

void appendWide(Wide v, std::string& out) {
  if (v < 0) out += '-';
  unsigned __int128 u = v < 0 ? static_cast<unsigned __int128>(0) - static_cast<unsigned __int128>(v)
                              : static_cast<unsigned __int128>(v);
  char buf[48];
  char* p = buf + sizeof buf;
  do {
    *--p = static_cast<char>('0' + static_cast<int>(u % 10));
    u /= 10;
  } while (u != 0);
  out.append(p, buf + sizeof buf);
}

// The digits of |x| without trailing zeros ("0" for zero) and the point
// position p: |x| = 0.d1...dk * 10^p.
struct Digits {
  std::string digits;
  Wide point = 0;
};

Digits toDigits(const Scientific& x) {
  Digits d;
  if (sgn(x.coefficient()) == 0) {
    d.digits = "0";
    return d;
  }
  appendAbsDigits(x.coefficient(), d.digits);
  const std::size_t n = d.digits.size();
  std::size_t k = n;
  while (k > 1 && d.digits[k - 1] == '0') --k;
  d.digits.resize(k);
  // c has n digits: c * 10^e = 0.d1...dn * 10^(n + e).
  d.point = static_cast<Wide>(n) + x.base10Exponent();
  return d;
}

// Appends count copies of c; count is what the notation demands.
void appendZeros(Wide count, std::string& out) {
  if (count > 0) out.append(static_cast<std::size_t>(count), '0');
}

void appendFixed(const Digits& d, std::string& out) {
  const Wide k = static_cast<Wide>(d.digits.size());
  if (d.point <= 0) {
    out += "0.";
    appendZeros(-d.point, out);
    out += d.digits;
  } else if (d.point >= k) {
    out += d.digits;
    appendZeros(d.point - k, out);
    out += ".0";
  } else {
    const auto p = static_cast<std::size_t>(d.point);
    out.append(d.digits, 0, p);
    out += '.';
    out.append(d.digits, p);
  }
}

void appendExponent(const Digits& d, std::string& out) {
  if (d.digits == "0") {
    out += "0.0e0";
    return;
  }
  out += d.digits[0];
  out += '.';
  if (d.digits.size() == 1) out += '0';
  else out.append(d.digits, 1);
  out += 'e';
  appendWide(d.point - 1, out);
}

}  // namespace

namespace detail {

Platform::Ordering compareValues(const Scientific& a, const Scientific& b) {
  using Platform::Ordering;
  const int sa = sgn(a.coefficient()), sb = sgn(b.coefficient());
  if (sa != sb) return sa < sb ? Ordering::LT : Ordering::GT;
  if (sa == 0) return Ordering::EQ;
  // Same sign, both non-zero: compare magnitudes, then turn for negatives.
  const Ordering flip = sa < 0 ? Ordering::GT : Ordering::LT;
  const Ordering keep = sa < 0 ? Ordering::LT : Ordering::GT;
  const Int da = digitCount(a.coefficient()), db = digitCount(b.coefficient());
  // |x| lies in [10^(d+e-1), 10^(d+e)).
  const Wide ma = static_cast<Wide>(da) + a.base10Exponent();
  const Wide mb = static_cast<Wide>(db) + b.base10Exponent();
  if (ma != mb) return ma < mb ? flip : keep;
  // Equal magnitudes: the exponents differ by at most the digit counts, so
  // scaling the one with the larger exponent stays as small as the other.
  mpz_class x = abs(a.coefficient()), y = abs(b.coefficient());
  const Int ea = a.base10Exponent(), eb = b.base10Exponent();
  mpz_class scale;
  if (ea > eb) {
    mpz_ui_pow_ui(scale.get_mpz_t(), 10, static_cast<unsigned long>(static_cast<Wide>(ea) - eb));
    x *= scale;
  } else if (eb > ea) {
    mpz_ui_pow_ui(scale.get_mpz_t(), 10, static_cast<unsigned long>(static_cast<Wide>(eb) - ea));
    y *= scale;
  }
  const int c = cmp(x, y);
  return c == 0 ? Ordering::EQ : c < 0 ? flip : keep;
}

}  // namespace detail

namespace {

// The number of the shortest text of a float in scientific form.
template <class F>
Scientific fromShortest(F x) {
  if (x == 0 || !std::isfinite(x)) return Scientific();
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  // d[.ddd]e[+-]xx
  const char* p = buf;
  const bool neg = *p == '-';
  if (neg) ++p;
  std::string digits;
  for (; p != r.ptr && *p != 'e'; ++p)
    if (*p != '.') digits += *p;
  Int exp10 = 0;
  if (p != r.ptr) {
    ++p;
    if (*p == '+') ++p;
    std::from_chars(p, r.ptr, exp10);
  }
  // d1.d2...dk e X = d1d2...dk * 10^(X - k + 1)
  mpz_class c(digits, 10);
  if (neg) c = -c;
  return Scientific(std::move(c), exp10 - static_cast<Int>(digits.size()) + 1);
}

}  // namespace

Scientific fromFloatDigits(double x) { return fromShortest(x); }
Scientific fromFloatDigits(float x) { return fromShortest(x); }
Scientific fromFloatDigits(long double x) { return fromShortest(x); }

void appendScientific(FPFormat f, const Scientific& x, std::string& out) {
  if (sgn(x.coefficient()) < 0) out += '-';
  const Digits d = toDigits(x);
  switch (f) {
    case FPFormat::Exponent:
      appendExponent(d, out);
      return;
    case FPFormat::Fixed:
      appendFixed(d, out);
      return;
    case FPFormat::Generic:
      if (d.point < 0 || d.point > 7) appendExponent(d, out);
      else appendFixed(d, out);
      return;
  }
}

std::string formatScientific(FPFormat f, const Scientific& x) {
  std::string out;
  appendScientific(f, x, out);
  return out;
}

}  // namespace Data::Scientific
