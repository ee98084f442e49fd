#pragma once
// Updates and accumulation of a mutable array in place from a pure bundle of
// index-value pairs (anything std::get<0>/<1> reads; a deferred pair is
// evaluated). Pairs apply strictly in stream order, so with update the last
// pair for an index wins and with accum each pair combines with what the
// earlier ones left. The checked forms read the length once and test each
// index when its pair is reached: the earlier pairs' changes stay made.
#include <tuple>

#include <Data/Vector/Generic/Mutable/impl/Access.hpp>

namespace Data::Vector::Generic::Mutable {

namespace detail {

template <class P>
decltype(auto) pairOf(const P& p) {
  if constexpr (Platform::IsLazy<P>)
    return p.get();
  else
    return (p);
}

// Runs change(i, value) for every pair; with a check, tests i against the
// length read once before the stream is taken apart.
template <class MV, class B, class O, class Change>
void changeFrom(const MV& v, const B& pairs, const O* origin, const Platform::SrcLoc& own, Change change) {
  static_assert(plainContext<typename B::Context>, "the pairs come as a pure bundle");
  const Int n = origin ? MVectorImpl<MV>::basicLength(v) : 0;
  drive(pairs.sElems, [&](const auto& p) {
    const auto& pr = pairOf(p);
    const Int i = Platform::forcedAs<Int>(std::get<0>(pr));
    if (origin && !Data::Vector::Internal::Check::inRange(i, n)) [[unlikely]]
      Data::Vector::Internal::failIndex(origin->get(), own, i, n);
    change(i, std::get<1>(pr));
  });
}

struct Unchecked {
  CallStack get() const { return CallStack(); }
};

template <class MV, class B, class O>
void updateFrom(const MV& v, const B& pairs, const O* origin) {
  changeFrom(v, pairs, origin, site::checkIndexInUpdate, [&](Int i, const auto& b) { put(v, i, b); });
}

template <class MV, class F, class B, class O>
void accumFrom(F f, const MV& v, const B& pairs, const O* origin) {
  using E = Elem<MV>;
  const auto fn = Data::Vector::Generic::Base::holdFn<E>(std::move(f));
  changeFrom(v, pairs, origin, site::checkIndexInAccum, [&](Int i, const auto& b) {
    const E a = MVectorImpl<MV>::basicUnsafeRead(v, i);
    MVectorImpl<MV>::basicUnsafeWrite(v, i, applyToSlot<E>(fn, a, b));
  });
}

}  // namespace detail

// For each pair (i, b): element i becomes f (old element, b), stored as the
// slot stores computed elements. Fails at the first i outside 0..length-1.
template <class F, MVector MV, ABundle B>
void accum(const CallStack& chain, F f, const MV& v, const B& pairs) {
  const detail::Under<detail::GivenChain> origin{detail::GivenChain{chain}, "upd", site::updInAccum};
  detail::accumFrom(std::move(f), v, pairs, &origin);
}
template <class F, MVector MV, ABundle B>
void accum(F f, const MV& v, const B& pairs, std::source_location where = std::source_location::current()) {
  const detail::Under<detail::CallerLocation> origin{detail::CallerLocation{"accum", where}, "upd", site::updInAccum};
  detail::accumFrom(std::move(f), v, pairs, &origin);
}

// For each pair (i, b): element i becomes b. Fails at the first i outside
// 0..length-1.
template <MVector MV, ABundle B>
void update(const CallStack& chain, const MV& v, const B& pairs) {
  const detail::Under<detail::GivenChain> origin{detail::GivenChain{chain}, "upd", site::updInUpdate};
  detail::updateFrom(v, pairs, &origin);
}
template <MVector MV, ABundle B>
void update(const MV& v, const B& pairs, std::source_location where = std::source_location::current()) {
  const detail::Under<detail::CallerLocation> origin{detail::CallerLocation{"update", where}, "upd",
                                                     site::updInUpdate};
  detail::updateFrom(v, pairs, &origin);
}

// As accum, the indices unchecked.
template <class F, MVector MV, ABundle B>
void unsafeAccum(F f, const MV& v, const B& pairs) {
  detail::accumFrom(std::move(f), v, pairs, static_cast<const detail::Unchecked*>(nullptr));
}

// As update, the indices unchecked.
template <MVector MV, ABundle B>
void unsafeUpdate(const MV& v, const B& pairs) {
  detail::updateFrom(v, pairs, static_cast<const detail::Unchecked*>(nullptr));
}

}  // namespace Data::Vector::Generic::Mutable
