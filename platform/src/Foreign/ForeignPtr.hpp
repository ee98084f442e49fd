#pragma once
// A foreign pointer: an address and the owner that keeps the memory behind it
// alive for as long as any value refers to it.
//
// The owner is a reference-counted handle (atomic count, so storage may be
// shared between threads). Storage that the library allocates is a pinned
// block whose owner carries no release action; a caller's memory keeps the
// owner its maker gave it, release action included, and nothing here adds,
// runs or removes one: the release action runs once, when the last holder of
// the owner lets go.
#include <arraycore_export.h>

#include <memory>
#include <utility>

#include <Foreign/Ptr.hpp>
#include <Platform/Int.hpp>

namespace Foreign {

// What keeps a foreign pointer's memory alive.
using Owner = std::shared_ptr<const void>;

template <class T>
struct ForeignPtr {
  Ptr<T> ptr;
  Owner owner;

  friend bool operator==(const ForeignPtr& a, const ForeignPtr& b) noexcept {
    return a.ptr == b.ptr && a.owner == b.owner;
  }
};

// A foreign pointer over memory the caller owns through a std::shared_ptr:
// the address is sp.get(), and the shared_ptr's deleter is the release action.
template <class T>
ForeignPtr<T> fromSharedPtr(std::shared_ptr<T> sp) {
  Ptr<T> p(static_cast<const void*>(sp.get()));
  return ForeignPtr<T>{p, Owner(std::move(sp))};
}

// A foreign pointer over the caller's memory at p whose release action is
// `release(p)`, run once when no value refers to it any more.
template <class T, class Release>
ForeignPtr<T> newForeignPtr(Ptr<T> p, Release release) {
  return ForeignPtr<T>{p, Owner(static_cast<const void*>(p.bytes()),
                                [r = std::move(release), p](const void*) mutable { r(p); })};
}

namespace detail {
// A pinned block of `bytes` bytes aligned to `align` (a power of two), with
// one allocation for the block and its owner: the owner's control block, then
// the bytes at the first address past it so aligned. The contents are not
// initialised. A block of 0 bytes is still a distinct, aligned address.
ARRAYCORE_API std::pair<void*, Owner> pinnedBlock(Platform::Int bytes, Platform::Int align);
}  // namespace detail

// A fresh pinned block of `bytes` bytes aligned to `align`; its owner holds
// the block and has no release action of its own. bytes >= 0, align a power
// of two.
template <class T>
ForeignPtr<T> mallocPlainForeignPtrAlignedBytes(Platform::Int bytes, Platform::Int align) {
  auto [p, owner] = detail::pinnedBlock(bytes, align);
  return ForeignPtr<T>{Ptr<T>(p), std::move(owner)};
}

}  // namespace Foreign
