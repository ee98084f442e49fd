#include <Data/Json/Encode/Pretty.hpp>

#include <memory>

#include <Data/Json/Layout.hpp>

namespace Data::Json::Encode::Pretty {

const Config defConfig{Spaces{4}, detail::AlwaysEqual{}, Generic{}, false};

Ordering keyOrder(const std::vector<::Data::Text::Text>& ks, const ::Data::Text::Text& a,
                  const ::Data::Text::Text& b) {
  const auto position = [&](const ::Data::Text::Text& k) -> Int {
    for (std::size_t i = 0; i < ks.size(); ++i)
      if (ks[i] == k) return static_cast<Int>(i);
    return Platform::maxInt;
  };
  const Int pa = position(a);
  const Int pb = position(b);
  return pa < pb ? Ordering::LT : pa > pb ? Ordering::GT : Ordering::EQ;
}

namespace {

using ::Data::Scientific::FPFormat;
using Number = ::Data::Scientific::Scientific;

// 10^19, above the largest Int; made on first use.
const Number& genericBound() {
  static const Number bound(mpz_class("10000000000000000000"), 0);
  return bound;
}

void writeGeneric(const Number& x, std::string& out) {
  // |c| <= 2^63 with e <= 0 is within the bounds without comparing.
  const bool small = mpz_fits_slong_p(x.coefficient().get_mpz_t()) && x.base10Exponent() <= 0;
  if (!small) {
    const Number& hi = genericBound();
    if (x > hi || x < Number(-hi.coefficient(), hi.base10Exponent())) {
      ::Data::Scientific::appendScientific(FPFormat::Exponent, x, out);
      return;
    }
  }
  Layout::appendNumber(x, out);
}

Layout::Style styleOf(const Config& conf) {
  Layout::Style s;  // "," between items, ":" between key and value
  // The unit is empty for every n <= 0; the line break and the space after
  // the colon go only for n = 0.
  const bool oneLine = std::holds_alternative<Spaces>(conf.confIndent) && std::get<Spaces>(conf.confIndent).n == 0;
  if (const auto* sp = std::get_if<Spaces>(&conf.confIndent)) {
    if (sp->n > 0) {
      s.indent.push_back(' ');
      s.indentRepeat = static_cast<std::size_t>(sp->n);
    }
  } else {
    s.indent.push_back('\t');
  }
  if (!oneLine) {
    s.newline.push_back('\n');
    s.keyValSep.push_back(' ');
  }
  std::visit(
      [&](const auto& f) {
        using F = std::decay_t<decltype(f)>;
        if constexpr (std::is_same_v<F, Generic>) {
          s.number = writeGeneric;
          s.compactWhenSmall = true;  // within the bounds: |c| <= 2^63, e <= 0
        } else if constexpr (std::is_same_v<F, Scientific>) {
          s.number = [](const Number& x, std::string& out) { appendScientific(FPFormat::Exponent, x, out); };
        } else if constexpr (std::is_same_v<F, Decimal>) {
          s.number = [](const Number& x, std::string& out) { appendScientific(FPFormat::Fixed, x, out); };
        } else {
          s.number = [g = f.f](const Number& x, std::string& out) { g(x).runInto(out); };
        }
      },
      conf.confNumFormat);
  // The always-equal comparison leaves every object in key order: no sort.
  if (!conf.confCompare.target<detail::AlwaysEqual>()) s.compare = conf.confCompare;
  return s;
}

// The first chunk is small, so a consumer that reads only the start gets it
// early; later chunks are large, so the text streams at full speed.
constexpr std::size_t firstChunk = 112;
constexpr std::size_t laterChunk = 32 * 1024;

}  // namespace

namespace detail {

::Data::Text::Builder layout(const Config& conf, Value v) {
  return ::Data::Text::Builder::unsafeFromWriter(
      [style = styleOf(conf), v = std::move(v), nl = conf.confTrailingNewline](std::string& out) {
        Layout::Machine(style, v).run(out);
        if (nl) out += '\n';
      });
}

::Data::ByteString::Lazy::ByteString layoutBytes(const Config& conf, Value v) {
  struct Run {
    Layout::Machine machine;
    bool newline;
    std::size_t chunk = firstChunk;
  };
  auto run = std::make_shared<Run>(Run{Layout::Machine(styleOf(conf), std::move(v)), conf.confTrailingNewline});
  return ::Data::ByteString::Lazy::ByteString::fromProducer([run](std::string& out) {
    const bool done = run->machine.run(out, run->chunk);
    run->chunk = laterChunk;
    if (!done) return true;
    if (run->newline) out += '\n';
    return false;
  });
}

}  // namespace detail

}  // namespace Data::Json::Encode::Pretty
