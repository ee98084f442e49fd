// libjsonlay in one call: a small document, indented with tabs.
#include <cstdio>
#include <map>
#include <string>

#include <Data/Json/Encode/Pretty.hpp>

namespace P = Data::Json::Encode::Pretty;

int main() {
  const std::map<std::string, std::map<std::string, int>> stock{{"apples", {{"crates", 4}}}, {"pears", {}}};
  const P::Config tabs{P::Tab{}, P::defConfig.confCompare, P::Generic{}, true};
  std::fputs(P::encodePrettyPrime(tabs, stock).toStrict().c_str(), stdout);
}
