#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

#include <Data/Vector/Generic/impl/Rebind.hpp>
#include <Data/Vector/Generic/impl/Steps.hpp>

namespace Data::Vector::Generic {

// ===========================================================================
// Zips of two to six arrays and unzips into two to six arrays. One scheme,
// instantiated per number of inputs: the inputs are measured in argument
// order, the result is allocated once with the smallest length m and element
// j is made from element j of every input, as read (not evaluated). A
// computed element goes to the result's slots as they want it: deferred for a
// deferred family, at once, in index order, for the strict ones. W, when
// given, is the result array type; by default it is the first input's family
// at the element type.

namespace detail {

// The lengths of the inputs, each measured once, in argument order.
template <class... V>
std::array<Int, sizeof...(V)> lengthsOf(const V&... vs) {
  return {VectorImpl<V>::basicLength(vs)...};  // braces: left to right
}

template <std::size_t N>
Int shortest(const std::array<Int, N>& ns) {
  Int m = ns[0];
  for (const Int n : ns) m = n < m ? n : m;
  return m;
}

// The smallest of the lengths, each input measured in argument order.
template <class... V>
Int shortestLength(const V&... vs) {
  return shortest(lengthsOf(vs...));
}

// The lockstep loop tests each input in turn for an element at j and stops
// at the first that has none: at the final position `end`, the inputs before
// the first that ends there are read once more and their elements dropped.
// Those reads come after the loop, so the loop itself tests j < m only.
template <class... V>
void readAtEnd(Int end, const std::array<Int, sizeof...(V)>& ns, const V&... vs) {
  std::size_t k = 0;
  bool going = true;
  const auto step = [&](const auto& v) {
    going = going && ns[k++] > end;
    if (going) (void)read(v, end);
  };
  (step(vs), ...);
}

// Whether the build makes deferred slots of the shared function applied to
// the elements' values whenever those are all evaluated (as applyToSlot
// chooses for each), into slots it can write in place, from inputs that
// expose their windows' slots: then it makes them a row of cells at a time.
template <class Out, bool Indexed, class H, class... V>
constexpr bool rowsOfValues() {
  using EO = ElemOf<Out>;
  if constexpr (!Platform::IsLazy<EO> || !std::is_same_v<H, Platform::Shared<Base::HeldFn<H>>>) {
    return false;
  } else if constexpr (!requires(const MutableOf<Out>& mv) { MI<Out>::basicUnsafeFreshSlot(mv, Int{0}); } ||
                       !(requires(const V& v) { VectorImpl<V>::basicUnsafeSlots(v)->evaluated(); } && ...)) {
    return false;
  } else if constexpr (Indexed) {
    return Platform::detail::valuesSuffice<const Base::HeldFn<H>&, const Int&, const ElemOf<V>&...>();
  } else {
    return Platform::detail::valuesSuffice<const Base::HeldFn<H>&, const ElemOf<V>&...>();
  }
}

// The known-size build of the zips: element j = held applied to (j,) the
// elements j of the inputs.
template <class Out, bool Indexed, class H, class... V>
Out zipBuild(const H& held, const V&... vs) {
  using EO = ElemOf<Out>;
  const std::array<Int, sizeof...(V)> ns = lengthsOf(vs...);
  const Int m = shortest(ns);
  MutableOf<Out> mv = alloc<Out>(m);
  Platform::CellBatch batch(m);
  const auto one = [&](Int j) {
    if constexpr (Indexed)
      putFresh<Out>(mv, j, [&] { return applyToSlot<EO>(&batch, held, j, readRef(vs, j)...); });
    else
      putFresh<Out>(mv, j, [&] { return applyToSlot<EO>(&batch, held, readRef(vs, j)...); });
  };
  if constexpr (rowsOfValues<Out, Indexed, H, V...>()) {
    // Positions whose elements all hold values, found a row at a time, get
    // their cells made together, each holding the values as applyToSlot's
    // would; any other position (an unwritten slot among them) is made
    // alone.
    using U = typename EO::value_type;
    using G = Base::HeldFn<H>;
    using Run = std::conditional_t<Indexed, Platform::detail::ApplyTo<U, G, Int, ValueOf<ElemOf<V>>...>,
                                   Platform::detail::ApplyTo<U, G, ValueOf<ElemOf<V>>...>>;
    constexpr Int kRow = Platform::detail::kRunCells;
    const std::tuple<decltype(VectorImpl<V>::basicUnsafeSlots(vs))...> slots{VectorImpl<V>::basicUnsafeSlots(vs)...};
    EO* const out = MI<Out>::basicUnsafeFreshSlot(mv, 0);
    for (Int j = 0; j < m;) {
      const Int lim = m - j < kRow ? m : j + kRow;
      Int e = j;
      std::apply([&](const auto*... s) { while (e < lim && (s[e].hasValue() && ...)) ++e; }, slots);
      if (e == j) {
        one(j++);
        continue;
      }
      std::int64_t made = 0;
      EO::deferRowIn(
          batch, out + j, e - j,
          [&](std::int64_t k) noexcept {
            const Int i = j + k;
            return std::apply(
                [&](const auto*... s) {
                  if constexpr (Indexed)
                    return Run{held, {i, *s[i].evaluated()...}};
                  else
                    return Run{held, {*s[i].evaluated()...}};
                },
                slots);
          },
          made);
      j = e;
    }
  } else {
    for (Int j = 0; j < m; ++j) one(j);
  }
  // 0 when an input has a negative length (a unit array takes any): the
  // loop wrote nothing then.
  const Int end = clampCount(m);
  readAtEnd(end, ns, vs...);
  return finish<Out>(std::move(mv), end);
}

// What f gives on the elements, after the position in the indexed forms.
template <bool Indexed, class F, class... E>
struct ZipResult {
  using type = ValueOf<Platform::CallResult<const F&, const E&...>>;
};
template <class F, class... E>
struct ZipResult<true, F, E...> {
  using type = ValueOf<Platform::CallResult<const F&, const Int&, const E&...>>;
};

template <class W, bool Indexed, class F, class V1, class... V>
auto zipWithN(F f, const V1& v1, const V&... vs) {
  using T = typename ZipResult<Indexed, F, ElemOf<V1>, ElemOf<V>...>::type;
  using Out = ResultArray<W, V1, T>;
  return zipBuild<Out, Indexed>(holdFn<ElemOf<Out>>(std::move(f)), v1, vs...);
}

// The tuple of N values: a pair for two.
template <class... T>
struct TupleOfT {
  using type = std::tuple<T...>;
};
template <class A, class B>
struct TupleOfT<A, B> {
  using type = std::pair<A, B>;
};
template <class... T>
using TupleOf = typename TupleOfT<T...>::type;

template <class W, class V1, class... V>
auto zipN(const V1& v1, const V&... vs) {
  using T = TupleOf<ValueOf<ElemOf<V1>>, ValueOf<ElemOf<V>>...>;
  using Out = ResultArray<W, V1, T>;
  using EO = ElemOf<Out>;
  using Raw = TupleOf<ElemOf<V1>, ElemOf<V>...>;
  if constexpr (std::is_constructible_v<EO, Raw>) {
    // Slots that hold the elements as read: the tuple is made at once.
    return zipBuild<Out, false>([](const ElemOf<V1>& x, const ElemOf<V>&... y) { return EO(Raw(x, y...)); }, v1,
                                vs...);
  } else {
    return zipBuild<Out, false>(
        holdFn<EO>([](const ValueOf<ElemOf<V1>>& x, const ValueOf<ElemOf<V>>&... y) { return T(x, y...); }), v1,
        vs...);
  }
}

}  // namespace detail

// Element j = f (element j of a) (element j of b), m = the shorter length.
// One allocation of m; f is applied as the result's slots want it.
template <class W = void, class F, Vector V1, Vector V2>
auto zipWith(F f, const V1& a, const V2& b) {
  return detail::zipWithN<W, false>(std::move(f), a, b);
}
template <class W = void, class F, Vector V1, Vector V2, Vector V3>
auto zipWith3(F f, const V1& a, const V2& b, const V3& c) {
  return detail::zipWithN<W, false>(std::move(f), a, b, c);
}
template <class W = void, class F, Vector V1, Vector V2, Vector V3, Vector V4>
auto zipWith4(F f, const V1& a, const V2& b, const V3& c, const V4& d) {
  return detail::zipWithN<W, false>(std::move(f), a, b, c, d);
}
template <class W = void, class F, Vector V1, Vector V2, Vector V3, Vector V4, Vector V5>
auto zipWith5(F f, const V1& a, const V2& b, const V3& c, const V4& d, const V5& e) {
  return detail::zipWithN<W, false>(std::move(f), a, b, c, d, e);
}
template <class W = void, class F, Vector V1, Vector V2, Vector V3, Vector V4, Vector V5, Vector V6>
auto zipWith6(F f, const V1& a, const V2& b, const V3& c, const V4& d, const V5& e, const V6& g) {
  return detail::zipWithN<W, false>(std::move(f), a, b, c, d, e, g);
}

// As the zipWith forms, f also given the position j first.
template <class W = void, class F, Vector V1, Vector V2>
auto izipWith(F f, const V1& a, const V2& b) {
  return detail::zipWithN<W, true>(std::move(f), a, b);
}
template <class W = void, class F, Vector V1, Vector V2, Vector V3>
auto izipWith3(F f, const V1& a, const V2& b, const V3& c) {
  return detail::zipWithN<W, true>(std::move(f), a, b, c);
}
template <class W = void, class F, Vector V1, Vector V2, Vector V3, Vector V4>
auto izipWith4(F f, const V1& a, const V2& b, const V3& c, const V4& d) {
  return detail::zipWithN<W, true>(std::move(f), a, b, c, d);
}
template <class W = void, class F, Vector V1, Vector V2, Vector V3, Vector V4, Vector V5>
auto izipWith5(F f, const V1& a, const V2& b, const V3& c, const V4& d, const V5& e) {
  return detail::zipWithN<W, true>(std::move(f), a, b, c, d, e);
}
template <class W = void, class F, Vector V1, Vector V2, Vector V3, Vector V4, Vector V5, Vector V6>
auto izipWith6(F f, const V1& a, const V2& b, const V3& c, const V4& d, const V5& e, const V6& g) {
  return detail::zipWithN<W, true>(std::move(f), a, b, c, d, e, g);
}

// Element j = the pair (or tuple) of the elements j of the inputs, as read.
// A family whose slots are deferred holds each tuple as a deferred value over
// the elements.
template <class W = void, Vector V1, Vector V2>
auto zip(const V1& a, const V2& b) {
  return detail::zipN<W>(a, b);
}
template <class W = void, Vector V1, Vector V2, Vector V3>
auto zip3(const V1& a, const V2& b, const V3& c) {
  return detail::zipN<W>(a, b, c);
}
template <class W = void, Vector V1, Vector V2, Vector V3, Vector V4>
auto zip4(const V1& a, const V2& b, const V3& c, const V4& d) {
  return detail::zipN<W>(a, b, c, d);
}
template <class W = void, Vector V1, Vector V2, Vector V3, Vector V4, Vector V5>
auto zip5(const V1& a, const V2& b, const V3& c, const V4& d, const V5& e) {
  return detail::zipN<W>(a, b, c, d, e);
}
template <class W = void, Vector V1, Vector V2, Vector V3, Vector V4, Vector V5, Vector V6>
auto zip6(const V1& a, const V2& b, const V3& c, const V4& d, const V5& e, const V6& g) {
  return detail::zipN<W>(a, b, c, d, e, g);
}

// ===========================================================================
// Unzips. Component J is built by a pass of its own over v (one allocation of
// n): element i is field J of tuple i, a deferred selection for a deferred
// family (holding the tuple until used), the field at once for a strict one.
// The components are built in field order. Ws, when given, are the component
// array types; by default each is v's family at the field's type.

namespace detail {

template <std::size_t J, class Out, class V>
Out unzipComponent(const V& v) {
  using EO = ElemOf<Out>;
  using T = ValueOf<ElemOf<V>>;
  const Int n = VectorImpl<V>::basicLength(v);
  const auto held = holdFn<EO>([](const T& t) -> std::tuple_element_t<J, T> { return std::get<J>(t); });
  MutableOf<Out> mv = alloc<Out>(n);
  Platform::CellBatch batch(n);
  for (Int i = 0; i < n; ++i) putFresh<Out>(mv, i, [&] { return applyToSlot<EO>(&batch, held, read(v, i)); });
  return finish<Out>(std::move(mv), n);
}

template <class V, std::size_t J, class W>
using ComponentArray = ResultArray<W, V, std::tuple_element_t<J, ValueOf<ElemOf<V>>>>;

template <class... W, Vector V, std::size_t... J>
auto unzipN(const V& v, std::index_sequence<J...>) {
  static_assert(std::tuple_size_v<ValueOf<ElemOf<V>>> == sizeof...(J), "the elements have another number of fields");
  using Out = TupleOf<ComponentArray<V, J, W>...>;
  return Out{unzipComponent<J, ComponentArray<V, J, W>>(v)...};  // braces: field order
}

}  // namespace detail

// The arrays of the first and of the second fields of v's pairs.
template <class W1 = void, class W2 = void, Vector V>
auto unzip(const V& v) {
  return detail::unzipN<W1, W2>(v, std::make_index_sequence<2>{});
}
// The arrays of the fields of v's 3- to 6-tuples, in field order.
template <class W1 = void, class W2 = void, class W3 = void, Vector V>
auto unzip3(const V& v) {
  return detail::unzipN<W1, W2, W3>(v, std::make_index_sequence<3>{});
}
template <class W1 = void, class W2 = void, class W3 = void, class W4 = void, Vector V>
auto unzip4(const V& v) {
  return detail::unzipN<W1, W2, W3, W4>(v, std::make_index_sequence<4>{});
}
template <class W1 = void, class W2 = void, class W3 = void, class W4 = void, class W5 = void, Vector V>
auto unzip5(const V& v) {
  return detail::unzipN<W1, W2, W3, W4, W5>(v, std::make_index_sequence<5>{});
}
template <class W1 = void, class W2 = void, class W3 = void, class W4 = void, class W5 = void, class W6 = void,
          Vector V>
auto unzip6(const V& v) {
  return detail::unzipN<W1, W2, W3, W4, W5, W6>(v, std::make_index_sequence<6>{});
}

}  // namespace Data::Vector::Generic
