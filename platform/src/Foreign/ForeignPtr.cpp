#include <Foreign/ForeignPtr.hpp>

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

#include <Platform/CallStack.hpp>
#include <Platform/Error.hpp>

namespace Foreign::detail {

namespace {

// What the owner's control block holds: nothing. The block's bytes follow the
// control block in the same allocation.
struct Pinned {};

// The block asked for, and where its bytes landed. The allocator reads it
// while the control block is allocated, so the control block carries no
// state for it.
struct Request {
  std::size_t bytes;
  std::size_t align;
  std::byte* payload;
};
thread_local constinit Request* pending [[gnu::tls_model("initial-exec")]] = nullptr;

// An over-aligned allocation is freed with its alignment, which the control
// block keeps; any other needs none, and the allocator is empty.
template <bool OverAligned>
struct KeptAlignment {
  std::size_t align = 0;
};
template <>
struct KeptAlignment<false> {};

// Allocates the control block with room for the bytes after it, from the
// first address past it aligned as asked: nothing but that alignment's
// padding between the two.
template <class T, bool OverAligned>
struct TailAllocator : KeptAlignment<OverAligned> {
  using value_type = T;
  explicit TailAllocator(KeptAlignment<OverAligned> a = {}) noexcept : KeptAlignment<OverAligned>(a) {}
  template <class U>
  TailAllocator(const TailAllocator<U, OverAligned>& o) noexcept : KeptAlignment<OverAligned>(o) {}
  template <class U>
  struct rebind {
    using other = TailAllocator<U, OverAligned>;
  };

  T* allocate(std::size_t n) {
    Request& r = *pending;
    const std::size_t head = (n * sizeof(T) + r.align - 1) & ~(r.align - 1);
    // No object may span more than half the address space.
    if (r.bytes > static_cast<std::size_t>(PTRDIFF_MAX) - head) [[unlikely]]
      throw std::bad_alloc();
    void* raw;
    if constexpr (OverAligned) {
      raw = ::operator new(head + r.bytes, std::align_val_t(this->align));
    } else {
      raw = ::operator new(head + r.bytes);
    }
    r.payload = static_cast<std::byte*>(raw) + head;
    return static_cast<T*>(raw);
  }
  void deallocate(T* p, std::size_t) noexcept {
    if constexpr (OverAligned)
      ::operator delete(static_cast<void*>(p), std::align_val_t(this->align));
    else
      ::operator delete(static_cast<void*>(p));
  }
  friend bool operator==(const TailAllocator& a, const TailAllocator& b) noexcept {
    if constexpr (OverAligned)
      return a.align == b.align;
    else
      return true;
  }
};

}  // namespace

std::pair<void*, Owner> pinnedBlock(Platform::Int bytes, Platform::Int align) {
  if (bytes < 0) [[unlikely]]
    Platform::raise("mallocPlainForeignPtrAlignedBytes: size must be >= 0, but got " + std::to_string(bytes),
                    Platform::CallStack());
  if (align < 1 || (align & (align - 1)) != 0) [[unlikely]]
    Platform::raise("mallocPlainForeignPtrAlignedBytes: alignment must be a power of two, but got " +
                        std::to_string(align),
                    Platform::CallStack());
  // One allocation: the owner's control block, then the bytes.
  Request r{static_cast<std::size_t>(bytes), static_cast<std::size_t>(align), nullptr};
  pending = &r;
  Owner owner = r.align > __STDCPP_DEFAULT_NEW_ALIGNMENT__
                    ? Owner(std::allocate_shared<Pinned>(TailAllocator<Pinned, true>({r.align})))
                    : Owner(std::allocate_shared<Pinned>(TailAllocator<Pinned, false>()));
  pending = nullptr;
  return {r.payload, std::move(owner)};
}

}  // namespace Foreign::detail
