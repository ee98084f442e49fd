// A client of plain arrays and of the align classes, built with -Wpedantic,
// a strict client's warnings and -Werror against the installed headers: they
// use no extension and warn at nothing.
#include <optional>
#include <vector>

#include <Data/Align.hpp>
#include <Data/Unisect.hpp>
#include <Data/Unisect/Indexed.hpp>
#include <Data/Vector/Generic.hpp>
#include <Data/Zip.hpp>
#include <Platform/List.hpp>

int main() {
  const auto padded = Data::Align::padZipWith(
      [](std::optional<int> a, std::optional<int> b) { return a.value_or(0) * 10 + b.value_or(0); },
      Platform::List<int>{1, 2}, Platform::List<int>{3});
  return Platform::toVector(padded) == std::vector<int>{13, 20} ? 0 : 1;
}
