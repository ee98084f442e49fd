#include <Platform/Read.hpp>

#include <locale.h>
#include <stdlib.h>

#include <string>

namespace Platform::detail {

long double longDoubleBelowRange(std::string_view number) {
  // The C locale's decimal point, whatever the process's locale is.
  static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
  const std::string s(number);
  return strtold_l(s.c_str(), nullptr, c);
}

}  // namespace Platform::detail
