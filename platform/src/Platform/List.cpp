#include <Platform/List.hpp>

#include <string>

#include <Platform/Error.hpp>

namespace Platform::detail {

void raiseEmptyList(const char* operation) {
  raise(std::string("Platform.List.") + operation + ": empty list", CallStack());
}

}  // namespace Platform::detail

// A cons cell is as small as a std::forward_list node of a word-sized
// element: the header and two words.
static_assert(sizeof(Platform::detail::PlainCell<Platform::detail::ListNode<int>>) == 32);
