// A client built with the flags of the installed pkg-config file alone (no
// CMake): one call into each of the four libraries.
#include <map>
#include <string>

#include <Data/IDX.hpp>
#include <Data/Json/Encode/Pretty.hpp>
#include <Data/Vector/Unboxed.hpp>
#include <Data/Zip.hpp>
#include <Platform/List.hpp>

int main() {
  namespace U = Data::Vector::Unboxed;
  const U::Vector<Platform::Int> xs = U::fromList<Platform::Int>({1, 2, 3});
  const auto d = Data::IDX::decodeIDX(Data::IDX::encodeIDX(Data::IDX::IDXInts{Data::IDX::IDXInt, U::fromList<Platform::Int>({3}), xs}));
  const auto sums = Platform::toVector(
      Data::Zip::zipWith([](int a, int b) { return a + b; }, Platform::List<int>{1, 2}, Platform::List<int>{10, 20}));
  const std::string json = Data::Json::Encode::Pretty::encodePretty(std::map<std::string, int>{{"n", U::sum(xs)}}).toStrict();
  return d && U::sum(Data::IDX::Internal::idxIntContent(*d)) == 6 && sums.at(1) == 22 && json == "{\n    \"n\": 6\n}" ? 0 : 1;
}
