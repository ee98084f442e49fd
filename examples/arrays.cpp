// libarraycore in one call: the running maximum of an unboxed array.
#include <cstdio>

#include <Data/Vector/Unboxed.hpp>

namespace U = Data::Vector::Unboxed;

int main() {
  const U::Vector<Platform::Int> temperatures = U::fromList<Platform::Int>({12, 15, 11, 18, 17, 21});
  const auto highest = U::scanl1([](Platform::Int a, Platform::Int b) { return a > b ? a : b; }, temperatures);
  std::printf("highest so far: %s\n", Platform::show(highest).c_str());
}
