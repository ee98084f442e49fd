// The align and zip operations called on each kind of container, as a
// client calls them: every operation a kind has is instantiated under a
// client's strict warnings. Compiled only, never run.
#include <optional>
#include <utility>

#include <Control/Applicative/ZipList.hpp>
#include <Data/Align.hpp>
#include <Data/Functor/Identity.hpp>
#include <Data/Functor/Product.hpp>
#include <Data/HashMap.hpp>
#include <Data/IntMap.hpp>
#include <Data/List/NonEmpty.hpp>
#include <Data/Map.hpp>
#include <Data/Maybe.hpp>
#include <Data/Proxy.hpp>
#include <Data/Sequence.hpp>
#include <Data/These.hpp>
#include <Data/Tree.hpp>
#include <Data/Unisect.hpp>
#include <Data/Vector.hpp>
#include <Data/Zip.hpp>
#include <Platform/Lazy.hpp>
#include <Platform/List.hpp>

namespace client_align_zip {

namespace I = Data::Unisect::Internal;
using Data::These::These;
using Platform::Int;

// The index type that kind K's indexed operations pass to their functions; it types the lambdas
// given to irepeat, ialignWith and izipWith.
template <class K>
using IndexOf = typename I::UnisectWithIndex<K>::Index;

// The operations a kind has beyond align, zip and their indexed forms.
struct Has {
  // Each flag enables one group of calls below: nil, repeat, irepeat, unalign with unalignWith,
  // and the indexed ialignWith and izipWith.
  bool nil, repeat, irepeat, unalign, indexed;
};

// Has is a template argument, so each if constexpr below drops the calls a kind lacks, and they
// are never instantiated for it.
template <class K, Has has, class C>
void calls(const C& x) {
  (void)I::align<K>(x, x);
  (void)I::alignWith<K>([](const These<int, int>& t) { return t.isThese(); }, x, x);
  (void)I::padZip<K>(x, x);
  // A missing side counts as 0, which gives padZipWith a function of two optionals.
  const auto sumOrZero = [](std::optional<int> a, std::optional<int> b) { return a.value_or(0) + b.value_or(0); };
  (void)I::padZipWith<K>(sumOrZero, x, x);
  (void)I::zip<K>(x, x);
  (void)I::zipWith<K>([](int a, int b) { return Int{a} - b; }, x, x);
  (void)I::unzip<K>(I::zip<K>(x, x));
  // nil names its element type explicitly, since no argument supplies it.
  if constexpr (has.nil) (void)I::align<K>(x, I::nil<K, int>());
  if constexpr (has.repeat) (void)I::zip<K>(x, I::repeat<K>(1));
  // irepeat takes a function of the index instead of a plain value.
  if constexpr (has.irepeat) (void)I::zip<K>(x, I::irepeat<K>([](const IndexOf<K>&) { return 1; }));
  if constexpr (has.unalign) {
    (void)I::unalign<K>(I::align<K>(x, x));
    (void)I::unalignWith<K>([](int a) { return These<int, int>(a, a); }, x);
  }
  if constexpr (has.indexed) {
    (void)I::ialignWith<K>([](const IndexOf<K>&, const These<int, int>& t) { return t.isThis(); }, x, x);
    (void)I::izipWith<K>([](const IndexOf<K>&, int a, int b) { return a + b; }, x, x);
  }
}

// The flags state which optional groups each kind supports: Tree has only repeat, NonEmpty and
// Identity lack nil and unalign, the three maps lack repeat and irepeat, and Maybe and Proxy have
// all five.
void kinds() {
  const Platform::List<int> xs{1, 2, 3};
  calls<Platform::ListK, Has{true, true, true, false, true}>(xs);
  calls<Control::Applicative::ZipListK, Has{true, true, true, false, true}>(Control::Applicative::ZipList<int>{xs});
  calls<Data::List::NonEmpty::NonEmptyK, Has{false, true, true, false, true}>(
      Data::List::NonEmpty::NonEmpty<int>{0, xs});
  calls<Data::Sequence::SeqK, Has{true, false, false, false, true}>(Data::Sequence::Seq<int>{});
  calls<Data::Tree::TreeK, Has{false, true, false, false, false}>(Data::Tree::Tree<int>(0, {}));
  calls<Data::Maybe::MaybeK, Has{true, true, true, true, true}>(Data::Maybe::Maybe<int>{});
  calls<Data::Map::MapK<int>, Has{true, false, false, true, true}>(Data::Map::Map<int, int>{});
  calls<Data::IntMap::IntMapK, Has{true, false, false, true, true}>(Data::IntMap::IntMap<int>{});
  calls<Data::HashMap::HashMapK<int>, Has{true, false, false, true, true}>(Data::HashMap::HashMap<int, int>{});
  calls<Data::Functor::Identity::IdentityK, Has{false, true, true, false, true}>(
      Data::Functor::Identity::Identity<int>(1));
  calls<Data::Proxy::ProxyK, Has{true, true, true, true, true}>(Data::Proxy::Proxy<int>{});
  calls<I::VectorK, Has{true, false, false, false, true}>(Data::Vector::fromList<int>({1, 2}));
  using LM = Data::Functor::Product::ProductK<Platform::ListK, Data::Maybe::MaybeK>;
  // The product of List and Maybe is given List's flags, the groups that both of its parts have.
  calls<LM, Has{true, true, true, false, true}>(Data::Functor::Product::Pair(xs, Data::Maybe::Maybe<int>{}));
}

}  // namespace client_align_zip
