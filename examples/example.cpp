// A small tour of the libraries; it grows with them.
#include <cstdio>
#include <string>

#include <Data/Vector/Fusion/Bundle/Size.hpp>
#include <Data/Vector/Internal/Check.hpp>
#include <Platform/Error.hpp>
#include <Platform/Lazy.hpp>

namespace Check = Data::Vector::Internal::Check;
namespace Size = Data::Vector::Fusion::Bundle::Size;

int main() {
  // Deferred values run once, on first use.
  auto answer = Platform::Lazy<long>::defer([] { return 6L * 7L; });
  std::printf("deferred answer: %ld\n", answer.get());

  // Size hints combine with checked arithmetic.
  std::printf("Exact 3 + Max 4 = %s\n", Size::show(Size::Exact(Platform::Int{3}) + Size::Max(Platform::Int{4})).c_str());

  // A failed check carries its message and the chain of call sites.
  try {
    Check::checkIndex(Platform::CallStack(), Check::Checks::Bounds, Platform::Int{-1}, Platform::Int{0});
  } catch (const Platform::Error& e) {
    std::printf("%s", e.what());
  }
  return 0;
}
