// libFuzzer target over the readers of text forms. The first input byte
// picks the type read and the precedence; the rest is the text.
//
// Checked on every input: reading ends (libFuzzer's timeout catches a
// reader whose time grows as a power of the text's length, its memory
// limits one whose parses pile up), and every whole parse (nothing but
// white space after it) shows as a text that reads back, whole, to a value
// shown the same way.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include <Data/Vector.hpp>
#include <Data/Vector/Primitive.hpp>
#include <Data/Vector/Storable.hpp>
#include <Data/Vector/Unboxed.hpp>
#include <Platform/Context.hpp>
#include <Platform/Int.hpp>
#include <Platform/ListText.hpp>
#include <Platform/Read.hpp>
#include <Platform/Show.hpp>

namespace {

using Platform::Int;

void require(bool ok) {
  if (!ok) std::abort();
}

bool blank(std::string_view s) {
  for (const char c : s)
    if (!std::isspace(static_cast<unsigned char>(c))) return false;
  return true;
}

template <class T>
void check(int d, std::string_view text) {
  for (const auto& [x, rest] : Platform::readsPrec<T>(d, text)) {
    if (!blank(rest)) continue;
    const std::string shown = Platform::show(x);
    bool back = false;
    for (const auto& [y, after] : Platform::readsPrec<T>(0, shown))
      back = back || (blank(after) && Platform::show(y) == shown);
    require(back);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  const int d = (mode & 0x80) ? 11 : 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  namespace V = Data::Vector;
  namespace U = Data::Vector::Unboxed;
  namespace P = Data::Vector::Primitive;
  namespace S = Data::Vector::Storable;
  switch ((mode & 0x7f) % 15) {
    case 0: check<Int>(d, text); break;
    case 1: check<double>(d, text); break;
    case 2: check<bool>(d, text); break;
    case 3: check<std::string>(d, text); break;
    case 4: check<std::pair<Int, std::string>>(d, text); break;
    case 5: check<std::pair<std::pair<Int, Int>, Int>>(d, text); break;
    case 6: check<Platform::List<Int>>(d, text); break;
    case 7: check<U::Vector<Int>>(d, text); break;
    case 8: check<U::Vector<std::pair<double, bool>>>(d, text); break;
    case 9: check<V::Vector<V::Vector<Int>>>(d, text); break;
    case 10: check<V::Vector<std::pair<bool, std::string>>>(d, text); break;
    case 11: check<P::Vector<std::int8_t>>(d, text); break;
    case 12: check<S::Vector<double>>(d, text); break;
    case 13: check<std::tuple<Int, bool, std::string>>(d, text); break;
    default: check<U::Vector<std::tuple<Int, Platform::Unit, double>>>(d, text); break;
  }
  return 0;
}
