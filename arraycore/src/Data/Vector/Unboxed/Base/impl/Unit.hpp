#pragma once
// The unit type: an array of units is its length alone. Nothing is stored,
// allocated or tested; reading any index gives the unit value.
#include <Data/Vector/Unboxed/Base/impl/Family.hpp>
#include <Platform/Int.hpp>

namespace Data::Vector::Unboxed::Base {

template <>
class MVector<Unit> {
 public:
  MVector() noexcept = default;
  explicit MVector(Int length) noexcept : length_(length) {}
  Int length() const noexcept { return length_; }

 private:
  Int length_ = 0;
};

template <>
class Vector<Unit> {
 public:
  Vector() noexcept = default;
  explicit Vector(Int length) noexcept : length_(length) {}
  Int length() const noexcept { return length_; }

 private:
  Int length_ = 0;
};

template <>
struct Unbox<Unit> : UnboxFrom<Unit> {};

}  // namespace Data::Vector::Unboxed::Base

template <>
struct Data::Vector::Generic::Mutable::Base::MVectorImpl<Data::Vector::Unboxed::Base::MVector<Platform::Unit>> {
  using MV = Data::Vector::Unboxed::Base::MVector<Platform::Unit>;
  using Elem = Platform::Unit;
  template <class U>
  using Rebind = Data::Vector::Unboxed::Base::MVector<U>;

  static Int basicLength(const MV& v) noexcept { return v.length(); }
  // Only the length counts: a slice is m units.
  static MV basicUnsafeSlice(Int, Int m, const MV&) noexcept { return MV(m); }
  static bool basicOverlaps(const MV&, const MV&) noexcept { return false; }
  // Any n, negative included: there is nothing to allocate.
  static MV basicUnsafeNew(Int n) noexcept { return MV(n); }
  static void basicInitialize(const MV&) noexcept {}
  static MV basicUnsafeReplicate(Int n, const Elem&) noexcept { return MV(n); }
  static Elem basicUnsafeRead(const MV&, Int) noexcept { return {}; }
  static void basicUnsafeWrite(const MV&, Int, const Elem&) noexcept {}
  static void basicClear(const MV&) noexcept {}
  static void basicSet(const MV&, const Elem&) noexcept {}
  static void basicUnsafeCopy(const MV&, const MV&) noexcept {}
  static void basicUnsafeMove(const MV&, const MV&) noexcept {}
  // The plain, wrapping sum: nothing is tested.
  static MV basicUnsafeGrow(const MV& v, Int by) noexcept { return MV(Platform::wrapAdd(v.length(), by)); }
};

template <>
struct Data::Vector::Generic::Base::VectorImpl<Data::Vector::Unboxed::Base::Vector<Platform::Unit>> {
  using V = Data::Vector::Unboxed::Base::Vector<Platform::Unit>;
  using Mutable = Data::Vector::Unboxed::Base::MVector<Platform::Unit>;
  using Elem = Platform::Unit;
  template <class U>
  using Rebind = Data::Vector::Unboxed::Base::Vector<U>;
  // Neither a copy nor an initialisation touches anything.
  static constexpr bool copyOverwritesInitialize = true;

  static V basicUnsafeFreeze(const Mutable& mv) noexcept { return V(mv.length()); }
  static Mutable basicUnsafeThaw(const V& v) noexcept { return Mutable(v.length()); }
  static Int basicLength(const V& v) noexcept { return v.length(); }
  static V basicUnsafeSlice(Int, Int m, const V&) noexcept { return V(m); }
  // The unit value wherever one looks, even outside the array.
  static Box<Elem> basicUnsafeIndexM(const V&, Int) noexcept { return Box<Elem>{}; }
  static void basicUnsafeCopy(const Mutable&, const V&) noexcept {}
  template <class X, class B>
  static B&& elemseq(const X&, B&& b) {
    return std::forward<B>(b);
  }
};
