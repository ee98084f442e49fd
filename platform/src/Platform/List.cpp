#include <Platform/List.hpp>

#include <string>

#include <Platform/Error.hpp>

namespace Platform::detail {

void raiseEmptyList(const char* operation) {
  raise(std::string("Platform.List.") + operation + ": empty list", CallStack());
}

}  // namespace Platform::detail
