#pragma once
// The laws of the align and zip classes, written once over a container kind;
// the Laws*Test files check them on random containers of each kind of this
// library (one file per kind, so they compile in parallel). A law's functions
// are passed as function pointers (+[]), so each container operation is
// instantiated once per signature rather than once per lambda (a law file
// compiles about a sixth cheaper).
#include <rapidcheck.h>

#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include <Data/Maybe.hpp>
#include <Data/Unisect.hpp>

#include "Support.hpp"

namespace unisecttest::laws {

// The container kinds and the test support, for the laws and for the files
// that run them.
using namespace unisecttest;
namespace I = Data::Unisect::Internal;
using Data::Functor::App;

using PI = std::pair<int, int>;
using Data::Maybe::Maybe;
using Data::Maybe::MaybeK;

// Building a container of each kind from values, and reading its values back
// in position order.
template <class K>
struct Kind;

template <>
struct Kind<ListK> {
  static List<int> make(const std::vector<int>& v) { return Platform::fromRange(v); }
  template <class X>
  static std::vector<X> values(const List<X>& xs) {
    return Platform::toVector(xs);
  }
};
template <>
struct Kind<ZipListK> {
  static ZipList<int> make(const std::vector<int>& v) { return ZipList{Platform::fromRange(v)}; }
  template <class X>
  static std::vector<X> values(const ZipList<X>& xs) {
    return Platform::toVector(xs.getZipList);
  }
};
template <>
struct Kind<NonEmptyK> {
  static NonEmpty<int> make(const std::vector<int>& v) {
    if (v.empty()) return NonEmpty{0, List<int>{}};
    return NonEmpty{v[0], Platform::fromRange(std::vector<int>(v.begin() + 1, v.end()))};
  }
  template <class X>
  static std::vector<X> values(const NonEmpty<X>& ne) {
    return Platform::toVector(Data::List::NonEmpty::toList(ne));
  }
};
template <>
struct Kind<SeqK> {
  static Data::Sequence::Seq<int> make(const std::vector<int>& v) { return Data::Sequence::fromList(v); }
  template <class X>
  static std::vector<X> values(const Data::Sequence::Seq<X>& s) {
    return std::vector<X>(s.begin(), s.end());
  }
};
template <>
struct Kind<TreeK> {
  static Data::Tree::Tree<int> make(const std::vector<int>& v) { return treeOf(v); }
  template <class X>
  static std::vector<X> values(const Data::Tree::Tree<X>& t) {
    std::vector<X> out;
    preorder(t, [&out](const X& x) { out.push_back(x); });
    return out;
  }
};

// An optional value holds the first value, if any.
template <>
struct Kind<MaybeK> {
  static Maybe<int> make(const std::vector<int>& v) { return v.empty() ? Maybe<int>() : Data::Maybe::Just(v[0]); }
  template <class X>
  static std::vector<X> values(const Maybe<X>& m) {
    if (m.isNothing()) return {};
    return {m.fromJust()};
  }
};
template <class K, class F, class C>
auto fmap(const F& f, const C& c) {
  return Data::Functor::Functor<K>::fmap(f, c);
}

template <class K>
void unisectLaws(const std::vector<int>& a, const std::vector<int>& b, const std::vector<int>& c) {
  auto x = Kind<K>::make(a), y = Kind<K>::make(b), z = Kind<K>::make(c);
  auto f = +[](const TI& t) { return t.isThese() ? 0 : t.isThis() ? t.here() : t.there(); };
  RC_ASSERT(I::alignWith<K>(f, x, y) == fmap<K>(f, I::align<K>(x, y)));
  RC_ASSERT(I::align<K>(x, x) == fmap<K>(+[](const Lazy<int>& v) { return TI(v, v); }, x));
  RC_ASSERT(I::align<K>(x, y) == fmap<K>(+[](const TI& t) { return swapThese(t); }, I::align<K>(y, x)));
  RC_ASSERT(I::align<K>(x, I::align<K>(y, z)) ==
            fmap<K>(+[](const These<TI, int>& t) { return assocThese(t); }, I::align<K>(I::align<K>(x, y), z)));
  // padZip is the alignment with each side as an optional value, and
  // padZipWith the function applied to those two.
  using PO = std::pair<std::optional<int>, std::optional<int>>;
  auto pad = +[](const TI& t) {
    return PO(t.hasHere() ? std::optional(t.here()) : std::nullopt,
              t.hasThere() ? std::optional(t.there()) : std::nullopt);
  };
  auto h = +[](const std::optional<int>& u, const std::optional<int>& v) { return Int{u.value_or(-1)} * 7 - v.value_or(-2); };
  RC_ASSERT(I::padZip<K>(x, y) == fmap<K>(pad, I::align<K>(x, y)));
  RC_ASSERT(I::padZipWith<K>(h, x, y) == fmap<K>([h](const PO& p) { return h(p.first, p.second); }, I::padZip<K>(x, y)));
  // The alignment holds both sides: its left values are x's, its right values y's.
  std::vector<int> here, there;
  for (const TI& t : Kind<K>::values(I::align<K>(x, y))) {
    if (t.hasHere()) here.push_back(t.here());
    if (t.hasThere()) there.push_back(t.there());
  }
  RC_ASSERT(here == Kind<K>::values(x));
  RC_ASSERT(there == Kind<K>::values(y));
}

template <class K>
void zipLaws(const std::vector<int>& a, const std::vector<int>& b, const std::vector<int>& c) {
  auto x = Kind<K>::make(a), y = Kind<K>::make(b), z = Kind<K>::make(c);
  RC_ASSERT(I::zip<K>(x, x) == fmap<K>(+[](int v) { return PI(v, v); }, x));
  RC_ASSERT(I::zip<K>(x, y) == fmap<K>(+[](const PI& p) { return PI(p.second, p.first); }, I::zip<K>(y, x)));
  RC_ASSERT(I::zip<K>(x, I::zip<K>(y, z)) ==
            fmap<K>(+[](const std::pair<PI, int>& p) { return std::pair(p.first.first, PI(p.first.second, p.second)); },
                    I::zip<K>(I::zip<K>(x, y), z)));
  auto g = +[](int u, int v) { return Int{u} - v; };
  RC_ASSERT(I::zipWith<K>(g, x, y) == fmap<K>([g](const PI& p) { return g(p.first, p.second); }, I::zip<K>(x, y)));
  // Absorption: zipping with an alignment that contains x gives x back.
  RC_ASSERT(fmap<K>(+[](const std::pair<int, TI>& p) { return p.first; }, I::zip<K>(x, I::align<K>(x, y))) == x);
  // Unzipping a zip gives both sides of the common shape.
  RC_ASSERT(I::unzip<K>(I::zip<K>(x, x)) == std::pair(x, x));
  auto ps = I::zip<K>(x, y);
  RC_ASSERT(I::unzip<K>(ps) == I::unzipDefault<K>(ps));
  RC_ASSERT(I::zip<K>(I::unzip<K>(ps).first, I::unzip<K>(ps).second) == ps);
}

template <class K>
void repeatLaws(const std::vector<int>& a, int r) {
  auto x = Kind<K>::make(a);
  auto zr = I::zip<K>(x, I::repeat<K>(r));
  RC_ASSERT(fmap<K>(+[](const PI& p) { return p.first; }, zr) == x);
  RC_ASSERT(fmap<K>(+[](const PI& p) { return p.second; }, zr) == fmap<K>([r](const Lazy<int>&) { return r; }, x));
  RC_ASSERT(I::zip<K>(I::repeat<K>(r), x) == fmap<K>([r](int v) { return PI(r, v); }, x));
}

// The index a kind passes with each position.
template <class K>
using IndexOf = typename I::UnisectWithIndex<K>::Index;

template <class K>
void indexedLaws(const std::vector<int>& a, const std::vector<int>& b) {
  auto x = Kind<K>::make(a), y = Kind<K>::make(b);
  auto f = +[](const TI& t) { return t.isThese() ? 1 : 2; };
  RC_ASSERT(I::ialignWith<K>([f](const IndexOf<K>&, const TI& t) { return f(t); }, x, y) == I::alignWith<K>(f, x, y));
  auto g = +[](int u, int v) { return Int{u} + v; };
  RC_ASSERT(I::izipWith<K>([g](const IndexOf<K>&, int u, int v) { return g(u, v); }, x, y) == I::zipWith<K>(g, x, y));
  if constexpr (requires { Kind<K>::keyed; }) {
    // The index is the key.
    RC_ASSERT(Kind<K>::values(I::ialignWith<K>(+[](const IndexOf<K>& k, const Lazy<TI>&) { return k; }, x, y)) ==
              Kind<K>::keys(I::align<K>(x, y)));
    RC_ASSERT(Kind<K>::values(I::izipWith<K>(+[](const IndexOf<K>& k, const Lazy<int>&, const Lazy<int>&) { return k; },
                                             x, y)) == Kind<K>::keys(I::zip<K>(x, y)));
  } else if constexpr (std::is_same_v<IndexOf<K>, Int>) {
    // The index is the position.
    auto positions = Kind<K>::values(I::ialignWith<K>(+[](Int i, const Lazy<TI>&) { return i; }, x, y));
    for (std::size_t i = 0; i < positions.size(); ++i) RC_ASSERT(positions[i] == static_cast<Int>(i));
    auto zipped = Kind<K>::values(I::izipWith<K>(+[](Int i, const Lazy<int>&, const Lazy<int>&) { return i; }, x, y));
    for (std::size_t i = 0; i < zipped.size(); ++i) RC_ASSERT(zipped[i] == static_cast<Int>(i));
  }
}

template <class K>
void irepeatLaws(const std::vector<int>& a, int r) {
  auto x = Kind<K>::make(a);
  RC_ASSERT(I::zip<K>(x, I::irepeat<K>([r](const IndexOf<K>&) { return r; })) == I::zip<K>(x, I::repeat<K>(r)));
  if constexpr (std::is_same_v<IndexOf<K>, Int>) {
    auto indices = Kind<K>::values(
        I::zipWith<K>(+[](const Lazy<int>&, Int i) { return i; }, x, I::irepeat<K>(+[](Int i) { return i; })));
    for (std::size_t i = 0; i < indices.size(); ++i) RC_ASSERT(indices[i] == static_cast<Int>(i));
  }
}

// The empty container is the unit of alignment.
template <class K>
void alignNilLaws(const std::vector<int>& a) {
  auto x = Kind<K>::make(a);
  RC_ASSERT(I::align<K>(x, I::nil<K, int>()) == fmap<K>(+[](const Lazy<int>& v) { return TI(This<int>(v)); }, x));
  RC_ASSERT(I::align<K>(I::nil<K, int>(), x) == fmap<K>(+[](const Lazy<int>& v) { return TI(That<int>(v)); }, x));
}

// Unalignment undoes alignment; unalignWith is unalign after the map.
template <class K>
void unalignLaws(const std::vector<int>& a, const std::vector<int>& b) {
  auto x = Kind<K>::make(a), y = Kind<K>::make(b);
  RC_ASSERT(I::unalign<K>(I::align<K>(x, y)) == std::pair(x, y));
  auto split = +[](int v) { return v % 2 == 0 ? TI(This<int>(v)) : TI(v, -v); };
  RC_ASSERT(I::unalignWith<K>(split, x) == I::unalign<K>(fmap<K>(split, x)));
}

}  // namespace unisecttest::laws
