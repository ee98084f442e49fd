// A client that may be built with other flags than the installed library
// (sanitizers, no optimisation, another compiler): deferred values, boxed
// arrays and lists made, forced, shared between threads and dropped on both
// sides of the library boundary.
#include <numeric>
#include <ranges>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <Data/Vector.hpp>
#include <Platform/Lazy.hpp>
#include <Platform/List.hpp>

namespace {

namespace V = Data::Vector;
using Platform::Lazy;

int deferredValues() {
  int bad = 0;
  auto text = Lazy<std::string>::defer([] { return std::string(50, 'a'); });
  const auto copy = text;
  if (copy.get() != std::string(50, 'a')) ++bad;
  text = Lazy<std::string>::value("dropped first");
  // A long chain: forced by the library's walk, dropped through its queue.
  Lazy<long> chain = Lazy<long>::value(0);
  for (long i = 1; i < 100'000; ++i) chain = Lazy<long>::deferAfter(chain, [p = chain] { return p.get() + 1; });
  if (chain.get() != 99'999) ++bad;
  auto failing = Lazy<int>::defer([]() -> int { throw std::runtime_error("kept"); });
  for (int use = 0; use < 2; ++use) {
    try {
      (void)failing.get();
      ++bad;
    } catch (const std::runtime_error&) {
    }
  }
  return bad;
}

int boxedArrays() {
  std::vector<double> xs(10'000);
  std::iota(xs.begin(), xs.end(), 0.0);
  const V::Vector<double> doubled = V::map([](double x) { return 2 * x; }, V::fromList(xs));
  std::vector<Platform::Int> reversed(xs.size());
  std::iota(reversed.rbegin(), reversed.rend(), Platform::Int{0});
  const V::Vector<double> back = V::backpermute(doubled, V::fromList(reversed));
  const double want = 2 * (xs.size() * (xs.size() - 1) / 2.0);
  std::vector<double> sums(4);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < sums.size(); ++t)
    threads.emplace_back([&, t] {
      const auto& v = t % 2 ? back : doubled;
      sums[t] = V::foldlPrime([](double a, double x) { return a + x; }, 0.0, v);
    });
  for (auto& th : threads) th.join();
  int bad = 0;
  for (double s : sums) bad += s != want;
  return bad;
}

int lists() {
  const auto xs = Platform::map([](int x) { return x + 1; }, Platform::fromRange(std::views::iota(0, 10'000)));
  long sum = 0;
  for (int x : xs) sum += x;
  const Platform::List<std::string> words{"one", "two"};
  return (sum != 10'000L * 10'001 / 2) + (Platform::length(words) != 2);
}

}  // namespace

int main() { return deferredValues() + boxedArrays() + lists(); }
