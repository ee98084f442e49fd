#include <Data/Vector.hpp>

#include <Data/Vector/Internal/Check.hpp>

namespace Data::Vector::detail {

[[gnu::cold]] void failCopyLength() {
  static const Platform::CallStack chain = Platform::CallStack().push("copy", Data::Vector::site::copyInCopy);
  Data::Vector::Generic::detail::failCopyLength(chain);
}

const Platform::CallStack& backpermuteChain() {
  static const Platform::CallStack chain = Platform::CallStack().push("backpermute", Data::Vector::site::backpermuteInBackpermute);
  return chain;
}

}  // namespace Data::Vector::detail
