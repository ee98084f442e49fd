#pragma once
// Keeping, dropping or replacing elements one by one, and nesting: each
// element replaced by the elements of an inner stream.
#include <optional>

#include <Data/Stream/Monadic.hpp>
#include <Data/Vector/Fusion/Bundle/Monadic/impl/Map.hpp>
#include <Platform/Optional.hpp>

namespace Data::Vector::Fusion::Bundle::Monadic {

namespace detail {

// The step of keepWhere over the stream In.
template <bool StopAtFalse, class C, class In, class P>
struct KeepStep {
  using S = typename In::State;
  using E = typename In::Elem;
  using Out = Step<E, S>;
  In in;
  P p;

  auto operator()(const S& s) const {
    return passStep<C, Out>(in, s, [this](auto&& x0, auto&& next0) {
      E x = std::forward<decltype(x0)>(x0);
      S next = std::forward<decltype(next0)>(next0);
      return C::bind(Platform::call(p, x), [&](bool keep) {
        if (keep) return C::pure(Out::yield(std::move(x), std::move(next)));
        return C::pure(StopAtFalse ? Out::done() : Out::skip(std::move(next)));
      });
    });
  }
  // The walk from s as the input's own loop, when the input can walk
  // faster than step by step.
  template <class Sink>
  bool forEach(const S& s, Sink&& sink) const
    requires Walkable<In>
  {
    bool stopped = false;
    walkFrom(in, s, [&](auto&& x) {
      if (Platform::RunOf<C>::value(Platform::call(p, x))) {
        if (sink(std::forward<decltype(x)>(x))) return Flow::Go;
        stopped = true;
        return Flow::Stop;
      }
      return StopAtFalse ? Flow::Stop : Flow::Go;
    });
    return !stopped;
  }
  // The fold from s as the input's own fold: a kept element is stepped into
  // the accumulator, a dropped one leaves it as it was.
  template <class A, class StepA>
  A fold(const S& s, A acc, const StepA& step) const
    requires(Walkable<In> && !StopAtFalse)
  {
    return foldFrom(in, s, std::move(acc), [&](A a, auto&& x) -> A {
      if (Platform::RunOf<C>::value(Platform::call(p, x))) return step(std::move(a), std::forward<decltype(x)>(x));
      return a;
    });
  }
};

// The elements for which the action p x answers true; at the first false one
// the stream skips it, or ends when StopAtFalse. The hint becomes a bound.
template <bool StopAtFalse, ABundle B, class P>
auto keepWhere(P p, B&& b) {
  using Bare = std::remove_cvref_t<B>;
  using C = typename Bare::Context;
  auto start = b.sElems.start;
  auto elems = makeStream<C>(KeepStep<StopAtFalse, C, typename Bare::ElemStream, P>{memberOf<B>(b.sElems), std::move(p)},
                             std::move(start));
  auto hint = [sf = memberOf<B>(b.sizeFn)] { return SizeHint::toMax(sf()); };
  return fromStream<typename Bare::Vec>(std::move(elems), std::move(hint));
}
}  // namespace detail

// The elements for which the action p x answers true.
template <ABundle B, class P>
auto filterM(P p, B&& b) {
  return detail::keepWhere<false>(std::move(p), std::forward<B>(b));
}

// The elements that satisfy p.
template <ABundle B, class P>
auto filter(P p, B&& b) {
  return filterM(detail::pureTest<typename std::remove_cvref_t<B>::Context>(std::move(p)), std::forward<B>(b));
}

// The present values of the actions f x, in order.
template <ABundle B, class F>
auto mapMaybeM(F f, const B& b) {
  using C = typename B::Context;
  using S = typename B::ElemStream::State;
  using E = typename B::Elem;
  using Y = typename C::template Value<Platform::CallResult<const F&, const E&>>::value_type;
  using Out = Step<Y, S>;
  auto elems = makeStream<C>(
      [in = b.sElems, f = std::move(f)](const S& s) {
        return detail::passStep<C, Out>(in, s, [&f](auto&& x, auto&& next0) {
          S next = std::forward<decltype(next0)>(next0);
          return C::bind(Platform::call(f, x), [&next](auto&& y) {
            return C::pure(y ? Out::yield(Y(*std::forward<decltype(y)>(y)), std::move(next)) : Out::skip(std::move(next)));
          });
        });
      },
      b.sElems.start);
  auto hint = [sf = b.sizeFn] { return SizeHint::toMax(sf()); };
  return fromStream<typename B::Vec>(std::move(elems), std::move(hint));
}

// The elements before the first for which the action p x answers false; that
// element is pulled and tested, and the input is not stepped again.
template <ABundle B, class P>
auto takeWhileM(P p, const B& b) {
  return detail::keepWhere<true>(std::move(p), b);
}

// The longest prefix whose elements satisfy p.
template <ABundle B, class P>
auto takeWhile(P p, const B& b) {
  return takeWhileM(detail::pureTest<typename B::Context>(std::move(p)), b);
}

// The elements from the first for which the action p x answers false on. p
// runs only until that answer; every kept element is pulled by a Skip and
// given by the next step.
template <ABundle B, class P>
auto dropWhileM(P p, const B& b) {
  using C = typename B::Context;
  using S = typename B::ElemStream::State;
  using E = typename B::Elem;
  using St = Data::Stream::Monadic::DropWhileState<E, S>;
  using Tag = typename St::Tag;
  using Out = Step<E, St>;
  auto elems = makeStream<C>(
      [in = b.sElems, p = std::move(p)](const St& st) {
        switch (st.tag) {
          case Tag::Drop:
            return detail::passStep<C, Out>(
                in, st.s,
                [&p](auto&& x0, auto&& next0) {
                  E x = std::forward<decltype(x0)>(x0);
                  S next = std::forward<decltype(next0)>(next0);
                  return C::bind(Platform::call(p, x), [&](bool dropIt) {
                    return C::pure(Out::skip(dropIt ? St::drop(std::move(next)) : St::yield(std::move(x), std::move(next))));
                  });
                },
                [](auto&& next) { return St::drop(std::forward<decltype(next)>(next)); });
          case Tag::Yield:
            return typename C::template M<Out>(C::pure(Out::yield(*st.x, St::next(st.s))));
          default:
            return detail::passStep<C, Out>(
                in, st.s,
                [](auto&& x, auto&& next) {
                  return C::pure(Out::skip(St::yield(std::forward<decltype(x)>(x), std::forward<decltype(next)>(next))));
                },
                [](auto&& next) { return St::next(std::forward<decltype(next)>(next)); });
        }
      },
      St::drop(b.sElems.start));
  auto hint = [sf = b.sizeFn] { return SizeHint::toMax(sf()); };
  return fromStream<typename B::Vec>(std::move(elems), std::move(hint));
}

// The elements from the first that fails p on.
template <ABundle B, class P>
auto dropWhile(P p, const B& b) {
  return dropWhileM(detail::pureTest<typename B::Context>(std::move(p)), b);
}

namespace detail {

// The state of a nesting: the outer state (to go on from, while an inner
// stream runs) and the inner position, while one runs.
template <class Outer, class Inner>
struct NestState {
  Outer outer;
  Platform::Optional<Inner> inner;
};

// One step of a nesting whose inner position is its own stream (concatMap)
// or a state of a shared inner step (flatten). `enter` turns an outer element
// into the action giving the inner position; `inner` steps a position.
template <class C, class E, class Outer, class Inner, class In, class Enter, class InnerStep>
auto nestStep(const In& in, const NestState<Outer, Inner>& st, const Enter& enter, const InnerStep& inner) {
  using St = NestState<Outer, Inner>;
  using Out = Step<E, St>;
  if (!st.inner)
    return detail::passStep<C, Out>(
        in, st.outer,
        [&enter](auto&& x, auto&& next0) {
          Outer next = std::forward<decltype(next0)>(next0);
          return C::bind(enter(std::forward<decltype(x)>(x)), [&next](auto&& u) {
            return C::pure(Out::skip(St{std::move(next), Inner(std::forward<decltype(u)>(u))}));
          });
        },
        [](auto&& next) { return St{Outer(std::forward<decltype(next)>(next)), std::nullopt}; });
  const Inner& u = *st.inner;
  const Outer& outer = st.outer;
  return C::bind(inner(u), [&outer](auto&& r) {
    switch (r.tag()) {
      case StepTag::Yield:
        return C::pure(Out::yield(std::move(r).elem(), St{outer, Inner(std::move(r).state())}));
      case StepTag::Skip:
        return C::pure(Out::skip(St{outer, Inner(std::move(r).state())}));
      default:
        return C::pure(Out::skip(St{outer, std::nullopt}));
    }
  });
}

// A value that can be assigned although its type cannot (a stream whose step
// function is a lambda), by building it anew.
template <class T>
class Reseatable {
 public:
  explicit Reseatable(T x) : v_(std::move(x)) {}
  Reseatable(const Reseatable&) = default;
  Reseatable(Reseatable&&) = default;
  Reseatable& operator=(const Reseatable& o) {
    if (this != &o) v_.emplace(*o.v_);
    return *this;
  }
  Reseatable& operator=(Reseatable&& o) {
    if (this != &o) v_.emplace(std::move(*o.v_));
    return *this;
  }
  const T& get() const { return *v_; }

 private:
  std::optional<T> v_;
};

// A stream at a position: the inner position of concatMap.
template <class St>
struct StreamAt {
  Reseatable<St> stream;
  typename St::State at;
  auto step() const { return stream.get().step(at); }
};

}  // namespace detail

// The elements of the bundles that the actions f x give, one bundle after the
// other; only their element streams are used. Unknown.
template <ABundle B, class F>
auto concatMapM(F f, const B& b) {
  using C = typename B::Context;
  using S = typename B::ElemStream::State;
  using E = typename B::Elem;
  using IB = std::remove_cvref_t<typename C::template Value<Platform::CallResult<const F&, const E&>>>;
  using IS = typename IB::ElemStream;
  using Pos = detail::StreamAt<IS>;
  using Y = typename IB::Elem;
  auto elems = makeStream<C>(
      [in = b.sElems, f = std::move(f)](const detail::NestState<S, Pos>& st) {
        auto enter = [&f](const auto& x) {
          return C::bind(Platform::call(f, x), [](auto&& ib) { return C::pure(Pos{detail::Reseatable<IS>(ib.sElems), ib.sElems.start}); });
        };
        auto inner = [](const Pos& u) {
          return C::bind(u.step(), [&u](auto&& r) {
            using R = Step<Y, Pos>;
            switch (r.tag()) {
              case StepTag::Yield:
                return C::pure(R::yield(std::move(r).elem(), Pos{u.stream, std::move(r).state()}));
              case StepTag::Skip:
                return C::pure(R::skip(Pos{u.stream, std::move(r).state()}));
              default:
                return C::pure(R::done());
            }
          });
        };
        return detail::nestStep<C, Y, S, Pos>(in, st, enter, inner);
      },
      detail::NestState<S, Pos>{b.sElems.start, std::nullopt});
  return fromStream<typename B::Vec>(std::move(elems), SizeHint::Unknown());
}

// The elements of the bundles f x, one after the other. Unknown.
template <ABundle B, class F>
auto concatMap(F f, const B& b) {
  return concatMapM(detail::pureAction<typename B::Context>(std::move(f)), b);
}

// The elements of the inner streams that start at the action mk x and step by
// the action istep u, one after the other. The hint sz is the caller's, taken
// on trust.
template <ABundle B, class Mk, class IStep>
auto flatten(Mk mk, IStep istep, Size sz, const B& b) {
  using C = typename B::Context;
  using S = typename B::ElemStream::State;
  using E = typename B::Elem;
  using U = std::remove_cvref_t<typename C::template Value<Platform::CallResult<const Mk&, const E&>>>;
  using R = std::remove_cvref_t<typename C::template Value<std::invoke_result_t<const IStep&, const U&>>>;
  using Y = typename R::Elem;
  auto elems = makeStream<C>(
      [in = b.sElems, mk = std::move(mk), istep = std::move(istep)](const detail::NestState<S, U>& st) {
        auto enter = [&mk](const auto& x) { return Platform::call(mk, x); };
        return detail::nestStep<C, Y, S, U>(in, st, enter, istep);
      },
      detail::NestState<S, U>{b.sElems.start, std::nullopt});
  return fromStream<typename B::Vec>(std::move(elems), std::move(sz));
}

}  // namespace Data::Vector::Fusion::Bundle::Monadic
