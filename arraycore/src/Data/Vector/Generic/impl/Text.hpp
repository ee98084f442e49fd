#pragma once
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <Data/Vector/Generic/impl/Build.hpp>
#include <Data/Vector/Generic/impl/Construct.hpp>
#include <Data/Vector/Generic/impl/Steps.hpp>
#include <Platform/Data.hpp>
#include <Platform/Read.hpp>
#include <Platform/Show.hpp>

namespace Data::Vector::Generic {

// ===========================================================================
// Text and reflection helpers behind every family's standard interfaces. An
// array shows and reads exactly as the list of its elements, and reflects as
// a data type with one constructor, "fromList", without fields, applied to
// that list. The element list is toList's view: element i is read when the
// text reaches it, so showing starts from the front without reading ahead.

namespace site {
// `error`, pushed by gunfold on a constructor that is not "fromList".
inline constexpr SrcLoc errorInGunfold = here.at(2657, 8, 2657, 13);
}  // namespace site

namespace detail {
// The element list as values, each forced when the text reaches it.
template <class V>
auto elementValues(const V& v) {
  return toList(v) | std::views::transform([](const ElemOf<V>& x) { return Platform::forcedAs<ValueOf<ElemOf<V>>>(x); });
}
}  // namespace detail

// Appends v's text to out: the element type's list form of v's elements (a
// string literal for characters). The precedence is not used: the text never
// gets parentheses of its own.
template <Vector V>
void showsPrec(int /*d*/, const V& v, std::string& out) {
  Platform::showList(detail::elementValues(v), out);
}

// sl(element list of v, out): the given list shower on v's elements as read.
// The element shower and the precedence are not used.
template <Vector V, class SP, class SL>
void liftShowsPrec(const SP& /*sp*/, const SL& sl, int /*d*/, const V& v, std::string& out) {
  sl(toList(v), out);
}

// For each parse (list, rest) of the element type's list form at the front
// of s, read at precedence d, in order, the pair (array of the list, rest):
// an ambiguous text gives one array per parse. A parsed list is a list: its
// array grows as it is read.
template <Vector V>
Platform::Parses<V> readPrec(int d, std::string_view s) {
  Platform::Parses<V> out;
  for (auto& [xs, rest] : Platform::readListPrec<Platform::ValueOf<ElemOf<V>>>(d, s)) out.emplace_back(detail::fromListGrowing<V>(xs), rest);
  return out;
}

// For each parse (list, rest) that the list reader rl gives on s, in its
// order, the pair (array of the list, rest). The element reader and the
// precedence are not used.
template <Vector V, class RP, class RL, class S>
auto liftReadsPrec(const RP& /*rp*/, const RL& rl, int /*d*/, const S& s) {
  using Parses = std::remove_cvref_t<decltype(rl(s))>;
  using Rest = std::remove_cvref_t<decltype(std::get<1>(*std::ranges::begin(std::declval<Parses&>())))>;
  std::vector<std::pair<V, Rest>> out;
  for (auto&& parse : rl(s)) {
    auto&& [xs, rest] = parse;
    out.emplace_back(detail::fromListGrowing<V>(xs), rest);
  }
  return out;
}

// The list-to-array function the reflection helpers pass: fromList, with the
// growth of a list.
template <Vector V>
struct FromList {
  template <class R>
  V operator()(R&& xs) const {
    return detail::fromListGrowing<V>(xs);
  }
};

// The type of the element list that the reflection helpers hand to k.
template <Vector V>
using ElementList = ListView<V>;

// k(tag of the element list type, z(fromList), element list of v).
template <Vector V, class K, class Z>
decltype(auto) gfoldl(K&& k, Z&& z, const V& v) {
  return std::forward<K>(k)(std::type_identity<ElementList<V>>{}, std::forward<Z>(z)(FromList<V>{}), toList(v));
}

// The data type description of an array type named `name`: algebraic, one
// constructor, mkVecConstr name.
ARRAYCORE_API Platform::DataType mkVecType(const std::string& name);

// The constructor "fromList" of mkVecType name: no fields, prefix, index 1.
ARRAYCORE_API Platform::Constr mkVecConstr(const std::string& name);

// The description of a type without representation named `name`.
inline Platform::DataType mkType(const std::string& name) { return Platform::mkNoRepType(name); }

namespace detail {
[[noreturn]] ARRAYCORE_API void failGunfold(const CallStack& chain);
}  // namespace detail

// k(tag of the element list type, z(fromList)) when c is the constructor of
// index 1; "gunfold" on the caller's chain, with `error` pushed, for any other
// algebraic constructor. A constructor of a type without representation
// raises the platform's constructor-index failure.
template <Vector V, class K, class Z>
decltype(auto) gunfold(const CallStack& chain, K&& k, Z&& z, const Platform::Constr& c) {
  if (Platform::constrIndex(c) != 1) detail::failGunfold(chain);
  return std::forward<K>(k)(std::type_identity<ElementList<V>>{}, std::forward<Z>(z)(FromList<V>{}));
}

// f taken at the element type T (f(std::type_identity<T>)) when the array's
// type constructor and the cast's target are the same, else nothing, without
// calling f.
template <class T, class F>
auto dataCast(const Platform::TypeRep& arrayCon, const Platform::TypeRep& target, F&& f)
    -> std::optional<std::remove_cvref_t<decltype(std::forward<F>(f)(std::type_identity<T>{}))>> {
  if (!Platform::sameTypeRep(arrayCon, target)) return std::nullopt;
  return std::forward<F>(f)(std::type_identity<T>{});
}

// A cast to a two-parameter type constructor: an array type has one
// parameter, so never.
template <class T, class F>
std::optional<std::monostate> dataCast2(const Platform::TypeRep&, F&&) {
  return std::nullopt;
}

// The maps over a value's fields, derived from gfoldl for the one field an
// array has: f receives the element list (toList's view) and gives a list
// (any input range) where an array is rebuilt from it, by fromList with the
// growth of a list.

// The array rebuilt from f (element list).
template <Vector V, class F>
V gmapT(F&& f, const V& v) {
  auto&& xs = std::forward<F>(f)(toList(v));
  return detail::fromListGrowing<V>(xs);
}

// [f (element list)].
template <Vector V, class F>
auto gmapQ(F&& f, const V& v) {
  using Q = std::remove_cvref_t<decltype(std::forward<F>(f)(toList(v)))>;
  return std::vector<Q>{std::forward<F>(f)(toList(v))};
}

// op r (f (element list)).
template <class Op, class R, class F, Vector V>
auto gmapQl(Op&& op, R&& r, F&& f, const V& v) {
  return std::forward<Op>(op)(std::forward<R>(r), std::forward<F>(f)(toList(v)));
}

// op (f (element list)) r.
template <class Op, class R, class F, Vector V>
auto gmapQr(Op&& op, R&& r, F&& f, const V& v) {
  return std::forward<Op>(op)(std::forward<F>(f)(toList(v)), std::forward<R>(r));
}

// f (element list) for field 0; any other index has no field.
template <Vector V, class F>
auto gmapQi(Int i, F&& f, const V& v) {
  if (i != 0) Platform::fromJustNothing();
  return std::forward<F>(f)(toList(v));
}

// In the context C: runs f (element list) once, then delivers the array
// rebuilt from its result. A context with failure and choice (gmapMp, gmapMo)
// gives the same: the one field is always mapped, and a failure of f fails
// the whole.
template <class C, Vector V, class F>
auto gmapM(F&& f, const V& v) {
  return C::bind(std::forward<F>(f)(toList(v)),
                 [](const auto& xs) { return C::pure(detail::fromListGrowing<V>(xs)); });
}
// The same in a context with failure and choice: with one field, mapping
// some field (gmapMp) or the first that maps (gmapMo) is mapping that one.
template <class C, Vector V, class F>
auto gmapMp(F&& f, const V& v) {
  return gmapM<C>(std::forward<F>(f), v);
}
template <class C, Vector V, class F>
auto gmapMo(F&& f, const V& v) {
  return gmapM<C>(std::forward<F>(f), v);
}

}  // namespace Data::Vector::Generic
