#pragma once
// The recording array family: a std::vector-backed mutable/immutable pair that
// overrides only the required class slots (so the defaults run) and, when
// Logging is on, logs every class-operation call. Tests use it to see which
// operations run, with which arguments, and how often storage is allocated.
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <Data/Vector/Generic/Base.hpp>
#include <Data/Vector/Generic/Mutable/Base.hpp>

namespace recording {

using Platform::Int;

struct Call {
  std::string op;
  std::vector<Int> args;  // lengths, indices and slice bounds (start, length) as given
  friend bool operator==(const Call&, const Call&) = default;
};

inline std::vector<Call>& log() {
  thread_local std::vector<Call> calls;
  return calls;
}
inline void clearLog() { log().clear(); }
inline std::vector<Call> callsOf(const std::string& op) {
  std::vector<Call> out;
  for (const Call& c : log())
    if (c.op == op) out.push_back(c);
  return out;
}
// The arguments of every logged call of op, in order.
inline std::vector<std::vector<Int>> argsOf(const std::string& op) {
  std::vector<std::vector<Int>> out;
  for (const Call& c : log())
    if (c.op == op) out.push_back(c.args);
  return out;
}
// The first argument of every logged call of op, in order (the index read,
// the length allocated, the growth step).
inline std::vector<Int> firstArgsOf(const std::string& op) {
  std::vector<Int> out;
  for (const std::vector<Int>& a : argsOf(op)) out.push_back(a.front());
  return out;
}

template <class T, bool Logging = true>
struct MVec {
  std::shared_ptr<std::vector<T>> store;
  Int offset = 0;
  Int length = 0;
};

template <class T, bool Logging = true>
struct Vec {
  std::shared_ptr<std::vector<T>> store;
  Int offset = 0;
  Int length = 0;

  std::vector<T> toStd() const { return std::vector<T>(store->begin() + offset, store->begin() + offset + length); }
};

template <class T, bool Logging = true>
Vec<T, Logging> fromStd(std::vector<T> xs) {
  const Int n = static_cast<Int>(xs.size());
  return Vec<T, Logging>{std::make_shared<std::vector<T>>(std::move(xs)), 0, n};
}
template <class T, bool Logging = true>
MVec<T, Logging> mfromStd(std::vector<T> xs) {
  const Int n = static_cast<Int>(xs.size());
  return MVec<T, Logging>{std::make_shared<std::vector<T>>(std::move(xs)), 0, n};
}
template <class T, bool Logging = true>
std::vector<T> toStd(const MVec<T, Logging>& v) {
  return std::vector<T>(v.store->begin() + v.offset, v.store->begin() + v.offset + v.length);
}

namespace detail {
// Builds the record only when logging, so the silent variant costs nothing.
template <bool Logging, class... A>
inline void note(const char* op, A... args) {
  if constexpr (Logging) log().push_back(Call{op, {static_cast<Int>(args)...}});
}
}  // namespace detail

}  // namespace recording

template <class T, bool Logging>
struct Data::Vector::Generic::Mutable::Base::MVectorImpl<recording::MVec<T, Logging>>
    : MVectorDefaults<recording::MVec<T, Logging>, MVectorImpl<recording::MVec<T, Logging>>> {
  using MV = recording::MVec<T, Logging>;
  using Elem = T;

  static Int basicLength(const MV& v) {
    recording::detail::note<Logging>("basicLength", v.length);
    return v.length;
  }
  static MV basicUnsafeSlice(Int j, Int m, const MV& v) {
    recording::detail::note<Logging>("basicUnsafeSlice", j, m);
    return MV{v.store, v.offset + j, m};
  }
  static bool basicOverlaps(const MV& a, const MV& b) {
    recording::detail::note<Logging>("basicOverlaps");
    return a.store == b.store && a.offset < b.offset + b.length && b.offset < a.offset + a.length;
  }
  static MV basicUnsafeNew(Int n) {
    recording::detail::note<Logging>("basicUnsafeNew", n);
    return MV{std::make_shared<std::vector<T>>(static_cast<std::size_t>(n)), 0, n};
  }
  static void basicInitialize(const MV& v) {
    recording::detail::note<Logging>("basicInitialize", v.offset, v.length);
    for (Int i = 0; i < v.length; ++i) (*v.store)[v.offset + i] = T{};
  }
  static T basicUnsafeRead(const MV& v, Int i) {
    recording::detail::note<Logging>("basicUnsafeRead", i);
    return (*v.store)[v.offset + i];
  }
  static void basicUnsafeWrite(const MV& v, Int i, const T& x) {
    recording::detail::note<Logging>("basicUnsafeWrite", i);
    (*v.store)[v.offset + i] = x;
  }
  // basicUnsafeCopy logs itself so that the defaults built on it show.
  static void basicUnsafeCopy(const MV& target, const MV& source) {
    recording::detail::note<Logging>("basicUnsafeCopy", target.offset, source.offset, source.length);
    MVectorDefaults<MV, MVectorImpl>::basicUnsafeCopy(target, source);
  }
  static MV basicUnsafeGrow(const MV& v, Int by) {
    recording::detail::note<Logging>("basicUnsafeGrow", by);
    return MVectorDefaults<MV, MVectorImpl>::basicUnsafeGrow(v, by);
  }
};

template <class T, bool Logging>
struct Data::Vector::Generic::Base::VectorImpl<recording::Vec<T, Logging>>
    : VectorDefaults<recording::Vec<T, Logging>, VectorImpl<recording::Vec<T, Logging>>> {
  using V = recording::Vec<T, Logging>;
  using Mutable = recording::MVec<T, Logging>;
  using Elem = T;
  // Deferred slots stay deferred at another element type.
  template <class U>
  using Rebind = recording::Vec<std::conditional_t<Platform::IsLazy<T>, Platform::Lazy<U>, U>, Logging>;

  static V basicUnsafeFreeze(const Mutable& mv) {
    recording::detail::note<Logging>("basicUnsafeFreeze", mv.offset, mv.length);
    return V{mv.store, mv.offset, mv.length};
  }
  static Mutable basicUnsafeThaw(const V& v) {
    recording::detail::note<Logging>("basicUnsafeThaw", v.offset, v.length);
    return Mutable{v.store, v.offset, v.length};
  }
  static Int basicLength(const V& v) {
    recording::detail::note<Logging>("vbasicLength", v.length);
    return v.length;
  }
  static V basicUnsafeSlice(Int j, Int m, const V& v) {
    recording::detail::note<Logging>("vbasicUnsafeSlice", j, m);
    return V{v.store, v.offset + j, m};
  }
  static Data::Stream::Monadic::Box<T> basicUnsafeIndexM(const V& v, Int i) {
    recording::detail::note<Logging>("basicUnsafeIndexM", i);
    return {(*v.store)[v.offset + i]};
  }
  static void basicUnsafeCopy(const Mutable& target, const V& source) {
    recording::detail::note<Logging>("vbasicUnsafeCopy", target.offset, source.offset, source.length);
    VectorDefaults<V, VectorImpl>::basicUnsafeCopy(target, source);
  }
};
