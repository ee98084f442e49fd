// A small tour of the libraries; it grows with them.
#include <cstdio>

#include <Platform/Lazy.hpp>

int main() {
  auto answer = Platform::Lazy<long>::defer([] { return 6L * 7L; });
  std::printf("deferred answer: %ld\n", answer.get());
  return 0;
}
