// libunisect in one call: two shopping lists aligned position by position.
#include <cstdio>
#include <string>

#include <Data/Align.hpp>
#include <Platform/List.hpp>

int main() {
  const Platform::List<std::string> monday{"bread", "milk", "eggs"};
  const Platform::List<std::string> tuesday{"bread", "tea"};
  const auto rows = Data::Align::alignWith(
      [](const Data::Align::These<std::string, std::string>& t) {
        return (t.hasHere() ? t.here() : "-") + " | " + (t.hasThere() ? t.there() : "-");
      },
      monday, tuesday);
  for (const std::string& row : rows) std::printf("%s\n", row.c_str());
}
