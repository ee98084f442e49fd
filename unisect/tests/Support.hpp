#pragma once
// Shared helpers of the unisect tests: traced lists, failing elements,
// printers and the These reshuffles that the laws use.
#include <gtest/gtest.h>

#include <ostream>
#include <optional>
#include <ranges>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <Control/Applicative/ZipList.hpp>
#include <Data/List/NonEmpty.hpp>
#include <Data/Sequence.hpp>
#include <Data/These.hpp>
#include <Data/Tree.hpp>
#include <Platform/Lazy.hpp>
#include <Platform/List.hpp>

namespace unisecttest {

using Data::These::That;
using Data::These::These;
using Data::These::This;
using Platform::Int;
using Platform::Lazy;
using Platform::List;

// The container kinds the tests run over, and the These of two ints.
using Control::Applicative::ZipList;
using Control::Applicative::ZipListK;
using Data::List::NonEmpty::NonEmpty;
using Data::List::NonEmpty::NonEmptyK;
using Data::Sequence::Seq;
using Data::Sequence::SeqK;
using Data::Tree::Tree;
using Data::Tree::TreeK;
using Platform::ListK;
using TI = These<int, int>;

// A list whose cell i records name + i in the log when it is first examined.
template <class T>
List<T> traced(std::vector<std::string>& log, const std::string& name, std::vector<T> xs, std::size_t i = 0) {
  return List<T>::lazily([&log, name, xs, i]() -> List<T> {
    log.push_back(name + std::to_string(i));
    if (i == xs.size()) return {};
    return List<T>::cons(xs[i], traced(log, name, xs, i + 1));
  });
}

// The text of the std::runtime_error that run raises ("" when it raises
// none).
template <class F>
std::string raisedText(F&& run) {
  try {
    run();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

// An element that fails when it is used.
template <class T = int>
Lazy<T> boom() {
  return Lazy<T>::defer([]() -> T { throw std::runtime_error("boom"); });
}

// A list of n failing elements.
template <class T = int>
List<T> booms(int n) {
  List<T> xs;
  for (int i = 0; i < n; ++i) xs = List<T>::cons(boom<T>(), xs);
  return xs;
}

// The natural numbers, read on demand.
inline List<Int> naturals() { return Platform::fromRange(std::views::iota(Int{0})); }

template <class T>
std::vector<T> firstN(Int n, const List<T>& xs) {
  return Platform::toVector(Platform::take(n, xs));
}

// These with the sides exchanged.
template <class A, class B>
These<B, A> swapThese(const These<A, B>& t) {
  if (t.isThis()) return That(t.hereLazy());
  if (t.isThat()) return This(t.thereLazy());
  return These<B, A>(t.thereLazy(), t.hereLazy());
}

// ((a, b), c) regrouped as (a, (b, c)) for These.
template <class A, class B, class C>
These<A, These<B, C>> assocThese(const These<These<A, B>, C>& t) {
  using R = These<A, These<B, C>>;
  using BC = These<B, C>;
  if (t.isThat()) return That(BC(That(t.thereLazy())));
  const These<A, B>& ab = t.here();
  if (t.isThis()) {
    if (ab.isThis()) return This(ab.hereLazy());
    if (ab.isThat()) return That(BC(This(ab.thereLazy())));
    return R(ab.hereLazy(), Lazy<BC>::value(BC(This(ab.thereLazy()))));
  }
  if (ab.isThis()) return R(ab.hereLazy(), Lazy<BC>::value(BC(That(t.thereLazy()))));
  if (ab.isThat()) return That(BC(ab.thereLazy(), t.thereLazy()));
  return R(ab.hereLazy(), Lazy<BC>::value(BC(ab.thereLazy(), t.thereLazy())));
}

// A tree of the values, shaped by them: the first is the root, the rest are
// cut into children whose sizes depend on their first values.
inline Data::Tree::Tree<int> treeOf(const std::vector<int>& v) {
  if (v.empty()) return Data::Tree::Node(0, {});
  std::vector<Data::Tree::Tree<int>> children;
  std::size_t i = 1;
  while (i < v.size()) {
    std::size_t left = v.size() - i;
    std::size_t k = 1 + static_cast<std::size_t>(v[i] < 0 ? -(v[i] + 1) : v[i]) % left;
    children.push_back(treeOf(std::vector<int>(v.begin() + static_cast<std::ptrdiff_t>(i),
                                               v.begin() + static_cast<std::ptrdiff_t>(i + k))));
    i += k;
  }
  return Data::Tree::Tree<int>(v[0], Platform::fromRange(children));
}

// Labels in pre-order.
template <class T, class F>
void preorder(const Data::Tree::Tree<T>& t, F&& f) {
  f(t.rootLabel.get());
  for (const auto& c : t.subForest) preorder(c, f);
}

}  // namespace unisecttest

// Printers for failure messages.
namespace Data::These {
template <class A, class B>
void PrintTo(const These<A, B>& t, std::ostream* os) {
  if (t.hasHere() && t.hasThere())
    *os << "These " << ::testing::PrintToString(t.here()) << " " << ::testing::PrintToString(t.there());
  else if (t.hasHere())
    *os << "This " << ::testing::PrintToString(t.here());
  else
    *os << "That " << ::testing::PrintToString(t.there());
}
}  // namespace Data::These

namespace Platform {
template <class T>
void PrintTo(const List<T>& xs, std::ostream* os) {
  *os << ::testing::PrintToString(toVector(xs));
}
}  // namespace Platform
