/*
 * Raises the empty-stream message as an error, with the caller's fixed call chain.
 */
#include <Data/Stream/Monadic.hpp>

#include <Platform/Error.hpp>

namespace Data::Stream::Monadic {

void emptyStream(const Platform::CallStack& chain) { Platform::raise(std::string(emptyStreamMessage), chain); }

}  // namespace Data::Stream::Monadic
