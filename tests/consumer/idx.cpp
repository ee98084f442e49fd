// A client of the IDX library, built with -Wpedantic, a strict client's
// warnings and -Werror against the installed headers: a data set written to
// bytes reads back equal.
#include <optional>

#include <Data/IDX.hpp>
#include <Data/Vector/Unboxed.hpp>

int main() {
  using namespace Data::IDX;
  const IDXData d = IDXInts{IDXShort, Data::Vector::Unboxed::fromList<Int>({2}),
                            Data::Vector::Unboxed::fromList<Int>({1, -1})};
  const std::optional<IDXData> back = decodeIDX(encodeIDX(d));
  return back && *back == d && Platform::show(d) == "IDXInts IDXShort [2] [1,-1]" ? 0 : 1;
}
