#pragma once
// An optional value whose storage is written even while it is empty: zeroed
// bytes then, the value once one is set.
//
// Streams keep optional parts in their states and steps (a step's element,
// an element waiting for the other input, a list position not yet taken),
// read only where another field (a step's tag, a counter) says they are set.
// std::optional leaves its storage unwritten while empty; once a step is
// inlined into a consuming loop, GCC at -O3 cannot relate that other field to
// the storage and reports its read as maybe uninitialised. With the storage
// written on every path there is nothing to report, and for a trivially
// copyable value copying stays a plain copy of bytes, as with std::optional.
#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>

namespace Platform {

template <class A>
class Optional {
  static_assert(std::is_object_v<A> && !std::is_array_v<A> && std::is_same_v<A, std::remove_cv_t<A>>,
                "an optional holds a plain object type");

 public:
  using value_type = A;

  Optional() noexcept {}
  Optional(std::nullopt_t) noexcept {}
  template <class... X>
    requires std::is_constructible_v<A, X...>
  explicit Optional(std::in_place_t, X&&... xs) : s_(Unset{}), full_(true) {
    std::construct_at(&s_.value, std::forward<X>(xs)...);
  }
  template <class U = A>
    requires(std::is_constructible_v<A, U> && !std::is_same_v<std::remove_cvref_t<U>, Optional> &&
             !std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t> &&
             !std::is_same_v<std::remove_cvref_t<U>, std::in_place_t>)
  explicit(!std::is_convertible_v<U, A>) Optional(U&& x) : s_(Unset{}), full_(true) {
    std::construct_at(&s_.value, std::forward<U>(x));
  }

  Optional(const Optional&)
    requires std::is_trivially_copy_constructible_v<A>
  = default;
  Optional(const Optional& o) noexcept(std::is_nothrow_copy_constructible_v<A>)
    requires(std::is_copy_constructible_v<A> && !std::is_trivially_copy_constructible_v<A>)
      : s_(o.full_ ? Storage(Unset{}) : Storage()), full_(o.full_) {
    if (full_) std::construct_at(&s_.value, o.s_.value);
  }
  Optional(Optional&&)
    requires std::is_trivially_move_constructible_v<A>
  = default;
  Optional(Optional&& o) noexcept(std::is_nothrow_move_constructible_v<A>)
    requires(std::is_move_constructible_v<A> && !std::is_trivially_move_constructible_v<A>)
      : s_(o.full_ ? Storage(Unset{}) : Storage()), full_(o.full_) {
    if (full_) std::construct_at(&s_.value, std::move(o.s_.value));
  }

  Optional& operator=(const Optional&)
    requires(std::is_trivially_copy_constructible_v<A> && std::is_trivially_copy_assignable_v<A> &&
             std::is_trivially_destructible_v<A>)
  = default;
  Optional& operator=(const Optional& o)
    requires(std::is_copy_constructible_v<A> && std::is_copy_assignable_v<A> &&
             !(std::is_trivially_copy_constructible_v<A> && std::is_trivially_copy_assignable_v<A> &&
               std::is_trivially_destructible_v<A>))
  {
    if (full_ && o.full_)
      s_.value = o.s_.value;
    else if (o.full_)
      emplace(o.s_.value);
    else
      reset();
    return *this;
  }
  Optional& operator=(Optional&&)
    requires(std::is_trivially_move_constructible_v<A> && std::is_trivially_move_assignable_v<A> &&
             std::is_trivially_destructible_v<A>)
  = default;
  Optional& operator=(Optional&& o) noexcept(std::is_nothrow_move_constructible_v<A> &&
                                             std::is_nothrow_move_assignable_v<A>)
    requires(std::is_move_constructible_v<A> && std::is_move_assignable_v<A> &&
             !(std::is_trivially_move_constructible_v<A> && std::is_trivially_move_assignable_v<A> &&
               std::is_trivially_destructible_v<A>))
  {
    if (full_ && o.full_)
      s_.value = std::move(o.s_.value);
    else if (o.full_)
      emplace(std::move(o.s_.value));
    else
      reset();
    return *this;
  }
  Optional& operator=(std::nullopt_t) noexcept {
    reset();
    return *this;
  }

  ~Optional()
    requires std::is_trivially_destructible_v<A>
  = default;
  ~Optional() {
    if (full_) std::destroy_at(&s_.value);
  }

  bool has_value() const noexcept { return full_; }
  explicit operator bool() const noexcept { return full_; }

  A& operator*() & noexcept { return s_.value; }
  const A& operator*() const& noexcept { return s_.value; }
  A&& operator*() && noexcept { return std::move(s_.value); }
  A* operator->() noexcept { return &s_.value; }
  const A* operator->() const noexcept { return &s_.value; }

  template <class... X>
  A& emplace(X&&... xs) {
    reset();
    std::construct_at(&s_.value, std::forward<X>(xs)...);
    full_ = true;
    return s_.value;
  }
  void reset() noexcept {
    if (!full_) return;
    full_ = false;
    std::destroy_at(&s_.value);
    ::new (static_cast<void*>(&s_)) Storage();
  }

 private:
  struct Unset {};
  union Storage {
    unsigned char bytes[sizeof(A)];
    A value;
    Storage() noexcept : bytes{} {}
    // For a value constructed in place at once.
    explicit Storage(Unset) noexcept {}
    Storage(const Storage&) = default;
    Storage(Storage&&) = default;
    Storage& operator=(const Storage&) = default;
    Storage& operator=(Storage&&) = default;
    ~Storage()
      requires std::is_trivially_destructible_v<A>
    = default;
    ~Storage() {}
  };
  Storage s_;
  bool full_ = false;
};

}  // namespace Platform
