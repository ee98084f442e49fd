#include <Foreign/ForeignPtr.hpp>

#include <cstdint>
#include <new>
#include <string>

#include <Platform/CallStack.hpp>
#include <Platform/Error.hpp>

namespace Foreign::detail {

std::pair<void*, Owner> pinnedBlock(Platform::Int bytes, Platform::Int align) {
  if (bytes < 0) [[unlikely]]
    Platform::raise("mallocPlainForeignPtrAlignedBytes: size must be >= 0, but got " + std::to_string(bytes),
                    Platform::CallStack());
  if (align < 1 || (align & (align - 1)) != 0) [[unlikely]]
    Platform::raise("mallocPlainForeignPtrAlignedBytes: alignment must be a power of two, but got " +
                        std::to_string(align),
                    Platform::CallStack());
  // The block lives inside its owner's allocation; the slack lets the payload
  // start at the next aligned address whatever the allocator gives.
  const auto padded = Platform::checkedAdd(bytes, align - 1);
  if (!padded) [[unlikely]]
    throw std::bad_alloc();
  auto block = std::make_shared_for_overwrite<unsigned char[]>(static_cast<std::size_t>(*padded));
  const auto start = reinterpret_cast<std::uintptr_t>(block.get());
  const auto mask = static_cast<std::uintptr_t>(align - 1);
  void* payload = block.get() + (((start + mask) & ~mask) - start);
  return {payload, Owner(std::move(block))};
}

}  // namespace Foreign::detail
