// The family surface table (tests/support/FamilySurface.hpp) checked for
// every family module and its mutable module: a row that is built names an
// operation whose result has the family's type; a pending row does not
// compile; a fixed-chain row's failure ends its chain at the module's own
// entry.
#include <Data/Vector.hpp>
#include <Data/Vector/Mutable.hpp>
#include <Data/Vector/Primitive.hpp>
#include <Data/Vector/Primitive/Mutable.hpp>
#include <Data/Vector/Storable.hpp>
#include <Data/Vector/Storable/Mutable.hpp>
#include <Data/Vector/Unboxed.hpp>
#include <Data/Vector/Unboxed/Mutable.hpp>

#include <gtest/gtest.h>

#include <compare>
#include <concepts>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <Data/List/NonEmpty.hpp>
#include <Platform/Context.hpp>
#include <Platform/Data.hpp>
#include <Platform/Error.hpp>
#include <Platform/Lazy.hpp>
#include <Platform/NFData.hpp>
#include <Platform/Read.hpp>
#include <Platform/Show.hpp>

#include "Chains.hpp"

namespace family_surface_test {

namespace {

using Platform::Int;

// A row's result type: a mismatch names both types.
template <class Actual, class Expected>
  requires std::same_as<Actual, Expected>
constexpr bool resultIs() {
  // The check is the requires clause: when Actual and Expected differ, no overload is viable and
  // the static_assert that calls this fails to compile; on a match this returns true and the
  // assertion holds.
  return true;
}

// The checks of one row, by the family's status.
#define SURFACE_generic(name, call, ...)                                        \
  static_assert(::family_surface_test::resultIs<decltype(call), __VA_ARGS__>(), \
                "the generic operation's result: " #name);
// The same type check as the generic status, with a message that names the module's own operation,
// so a failing row shows which kind of entry it is.
#define SURFACE_own(name, call, ...)                                            \
  static_assert(::family_surface_test::resultIs<decltype(call), __VA_ARGS__>(), \
                "the module's own operation's result: " #name);
// Checked exactly like the generic and own statuses; only the assertion's message differs.
#define SURFACE_interim(name, call, ...)                                        \
  static_assert(::family_surface_test::resultIs<decltype(call), __VA_ARGS__>(), \
                "the stand-in operation's result: " #name);
// A pending row holds only while its call cannot be formed: the assertion passes while the
// requires-expression is false and fires once the operation exists. The expected type after the
// call is not checked here.
#define SURFACE_pending(name, call, ...) \
  static_assert(!requires { call; }, "a pending operation builds: mark its row built: " #name);
// A family marked none contributes no check at all; its call and type are dropped unexpanded.
#define SURFACE_none(name, call, ...)
// The extra level through SURFACE_CHECK_I is needed because ## does not expand its operands. Here
// the status argument, such as a SURFACE_COLUMN(...) call, is expanded to its token first, and
// only then pasted.
#define SURFACE_CHECK(status, name, call, ...) SURFACE_CHECK_I(status, name, call, __VA_ARGS__)
// Pasting the status onto SURFACE_ picks one of the five macros above; a status with no macro of
// that name leaves an undeclared name at namespace scope, and the build fails.
#define SURFACE_CHECK_I(status, name, call, ...) SURFACE_##status(name, call, __VA_ARGS__)
// ROW is defined only around the included checks header and undefined right after it, so each row
// there becomes one SURFACE_CHECK. kind is not used; the four family columns go to SURFACE_COLUMN,
// whose result is the status dispatched above.
#define ROW(kind, name, boxed, primitive, unboxed, storable, call, ...) \
  SURFACE_CHECK(SURFACE_COLUMN(boxed, primitive, unboxed, storable), name, call, __VA_ARGS__)

}  // namespace

}  // namespace family_surface_test

#include "FamilySurfaceChecks.hpp"
#undef ROW

// Written unqualified inside another family's namespace, a builder that
// family lacks does not fall through to the boxed module's (the parent
// namespace): it does not compile, or gives that family's array.
#define SURFACE_NO_BOXED_FALLBACK(F)                                                                       \
  namespace Data::Vector::F {                                                                              \
  template <class D>                                                                                       \
  constexpr bool boxedFallback = requires(typename ::family_surface::Dep<D, long>::type x,            \
                                          typename ::family_surface::Dep<D, Platform::Int>::type n) { \
    { enumFromN(x, n) } -> std::same_as<Data::Vector::Vector<long>>;                                       \
  } || requires(typename ::family_surface::Dep<D, Platform::Int>::type n) {                           \
    { generateM<Platform::Maybe>(n, [](Platform::Int) { return std::optional<int>(0); }) }                 \
        -> std::same_as<std::optional<Data::Vector::Vector<int>>>;                                         \
  };                                                                                                       \
  static_assert(!boxedFallback<void>);                                                                     \
  }

// Each expansion puts its own boxedFallback in that family's namespace, so the unqualified
// enumFromN and generateM are looked up from there. Their parameter types pass through Dep on the
// template's D, so both requires-expressions depend on a template argument. A call that finds
// nothing, or that gives another type, then makes them false at boxedFallback<void> instead of
// breaking the build. The assertion fails only if a call yields a boxed Vector<long>, or an
// optional of a boxed Vector<int>.
SURFACE_NO_BOXED_FALLBACK(Primitive)
SURFACE_NO_BOXED_FALLBACK(Unboxed)
SURFACE_NO_BOXED_FALLBACK(Storable)
#undef SURFACE_NO_BOXED_FALLBACK

namespace family_surface_test {

namespace {

// The fixed-chain rows the families have built: a failure's chain ends at
// the module's own entry, whoever calls it.
TEST(FamilySurface, FixedChainsEndAtTheModulesOwnEntry) {
  namespace DV = Data::Vector;
  namespace P = Data::Vector::Primitive;
  namespace U = Data::Vector::Unboxed;
  using C = Platform::Maybe;
  using chains::arraycoreSite;
  // Each row pairs a label, used in every failure message, with a call expected to raise
  // Platform::Error and the entry its call stack must end with.
  struct Row {
    const char* name;
    // Run once by the loop below; returning normally is itself a failure of the row.
    std::function<void()> fail;
    // Built by arraycoreSite from the operation's name, its module and four numbers, and compared
    // whole with the chain's last entry.
    chains::Entry last;
  };
  // Every fixture has two elements, so index 2, a negative index, and slice(1, 2), which would end
  // at 3, all fall outside each of them.
  const auto bv = DV::fromList<int>({1, 2});
  // The boxed mutable fixture, new_<int>(2), is also the longer side in the boxed Mutable copy and
  // move rows, against a one-element array.
  const auto bm = DV::Mutable::new_<int>(2);
  const auto pv = P::fromList<int>({1, 2});
  namespace PM = Data::Vector::Primitive::Mutable;
  // Thawed from pv, so it has pv's two elements; the PM::copy row passes it as both target and
  // source.
  const auto pm = P::thaw(pv);
  const auto uv = U::fromList<int>({1, 2});
  namespace UM = Data::Vector::Unboxed::Mutable;
  // Two zeros from replicate, the same length as the other fixtures, so index 2 is past the end of
  // this array too.
  const auto um = UM::replicate(2, 0);
  namespace S = Data::Vector::Storable;
  namespace SM = Data::Vector::Storable::Mutable;
  const auto sv = S::fromList<int>({1, 2});
  // Thawed from sv; the SM::copy row passes it as both target and source.
  const auto sm = S::thaw(sv);
  // Each row's call is built to fail: an index past the end or below 0, a slice that runs beyond
  // the array or starts below 0, a negative new_ or grow size, copy or move between arrays of
  // different lengths, or one mutable array as both sides of copy.
  const Row rows[] = {
      {"Data.Vector.copy", [&] { DV::copy(DV::Mutable::new_<int>(1), bv); },
       arraycoreSite("copy", "Data.Vector", 2246, 8, 2246, 14)},
      {"Data.Vector.backpermute", [&] { (void)DV::backpermute(bv, DV::fromList<Int>({2})); },
       arraycoreSite("backpermute", "Data.Vector", 1058, 15, 1058, 28)},
      {"Data.Vector.Mutable.new", [] { (void)DV::Mutable::new_<int>(-1); },
       arraycoreSite("new", "Data.Vector.Mutable", 322, 7, 322, 12)},
      {"Data.Vector.!", [&] { (void)DV::at(bv, 2); }, arraycoreSite("!", "Data.Vector", 495, 7, 495, 12)},
      {"Data.Vector.indexM", [&] { (void)DV::indexM<C>(bv, -1); },
       arraycoreSite("indexM", "Data.Vector", 550, 10, 550, 18)},
      {"Data.Vector.slice", [&] { (void)DV::slice(1, 2, bv); }, arraycoreSite("slice", "Data.Vector", 592, 9, 592, 16)},
      {"Data.Vector.Mutable.slice", [&] { (void)DV::Mutable::slice(1, 2, bm); },
       arraycoreSite("slice", "Data.Vector.Mutable", 240, 9, 240, 16)},
      {"Data.Vector.Mutable.grow", [&] { (void)DV::Mutable::grow(bm, -1); },
       arraycoreSite("grow", "Data.Vector.Mutable", 407, 8, 407, 14)},
      {"Data.Vector.Mutable.read", [&] { (void)DV::Mutable::read(bm, 2); },
       arraycoreSite("read", "Data.Vector.Mutable", 441, 8, 441, 14)},
      {"Data.Vector.Mutable.write", [&] { DV::Mutable::write(bm, 2, 0); },
       arraycoreSite("write", "Data.Vector.Mutable", 463, 9, 463, 16)},
      {"Data.Vector.Mutable.modify", [&] { DV::Mutable::modify(bm, [](int y) { return y; }, 2); },
       arraycoreSite("modify", "Data.Vector.Mutable", 468, 10, 468, 18)},
      {"Data.Vector.Mutable.modifyM", [&] { DV::Mutable::modifyM(bm, [](int y) { return y; }, 2); },
       arraycoreSite("modifyM", "Data.Vector.Mutable", 475, 11, 475, 20)},
      {"Data.Vector.Mutable.swap", [&] { DV::Mutable::swap(bm, 0, 2); },
       arraycoreSite("swap", "Data.Vector.Mutable", 480, 8, 480, 14)},
      {"Data.Vector.Mutable.exchange", [&] { (void)DV::Mutable::exchange(bm, 2, 0); },
       arraycoreSite("exchange", "Data.Vector.Mutable", 485, 12, 485, 22)},
      {"Data.Vector.Mutable.copy", [&] { DV::Mutable::copy(bm, DV::Mutable::new_<int>(1)); },
       arraycoreSite("copy", "Data.Vector.Mutable", 535, 8, 535, 14)},
      {"Data.Vector.Mutable.move", [&] { DV::Mutable::move(bm, DV::Mutable::new_<int>(1)); },
       arraycoreSite("move", "Data.Vector.Mutable", 556, 8, 556, 14)},
      {"Data.Vector.Primitive.!", [&] { (void)P::at(pv, 2); }, arraycoreSite("!", "Data.Vector.Primitive", 338, 7, 338, 12)},
      {"Data.Vector.Primitive.indexM", [&] { (void)P::indexM<C>(pv, -1); },
       arraycoreSite("indexM", "Data.Vector.Primitive", 393, 10, 393, 18)},
      {"Data.Vector.Primitive.slice", [&] { (void)P::slice(1, 2, pv); },
       arraycoreSite("slice", "Data.Vector.Primitive", 436, 9, 436, 16)},
      {"Data.Vector.Primitive.copy", [&] { P::copy(P::thaw(P::singleton(1)), pv); },
       arraycoreSite("copy", "Data.Vector.Primitive", 1892, 8, 1892, 14)},
      {"Data.Vector.Primitive.backpermute", [&] { (void)P::backpermute(pv, P::fromList<Int>({2})); },
       arraycoreSite("backpermute", "Data.Vector.Primitive", 855, 15, 855, 28)},
      {"Data.Vector.Primitive.Mutable.slice", [&] { (void)PM::slice(1, 2, pm); },
       arraycoreSite("slice", "Data.Vector.Primitive.Mutable", 198, 9, 198, 16)},
      {"Data.Vector.Primitive.Mutable.new", [] { (void)PM::new_<int>(-1); },
       arraycoreSite("new", "Data.Vector.Primitive.Mutable", 281, 7, 281, 12)},
      {"Data.Vector.Primitive.Mutable.grow", [&] { (void)PM::grow(pm, -1); },
       arraycoreSite("grow", "Data.Vector.Primitive.Mutable", 369, 8, 369, 14)},
      {"Data.Vector.Primitive.Mutable.read", [&] { (void)PM::read(pm, 2); },
       arraycoreSite("read", "Data.Vector.Primitive.Mutable", 403, 8, 403, 14)},
      {"Data.Vector.Primitive.Mutable.write", [&] { PM::write(pm, 2, 0); },
       arraycoreSite("write", "Data.Vector.Primitive.Mutable", 425, 9, 425, 16)},
      {"Data.Vector.Primitive.Mutable.modify", [&] { PM::modify(pm, [](int a) { return a; }, 2); },
       arraycoreSite("modify", "Data.Vector.Primitive.Mutable", 430, 10, 430, 18)},
      {"Data.Vector.Primitive.Mutable.modifyM", [&] { PM::modifyM(pm, [](int a) { return a; }, 2); },
       arraycoreSite("modifyM", "Data.Vector.Primitive.Mutable", 437, 11, 437, 20)},
      {"Data.Vector.Primitive.Mutable.swap", [&] { PM::swap(pm, 0, 2); },
       arraycoreSite("swap", "Data.Vector.Primitive.Mutable", 442, 8, 442, 14)},
      {"Data.Vector.Primitive.Mutable.exchange", [&] { (void)PM::exchange(pm, 2, 0); },
       arraycoreSite("exchange", "Data.Vector.Primitive.Mutable", 447, 12, 447, 22)},
      {"Data.Vector.Primitive.Mutable.copy", [&] { PM::copy(pm, pm); },
       arraycoreSite("copy", "Data.Vector.Primitive.Mutable", 498, 8, 498, 14)},
      {"Data.Vector.Primitive.Mutable.move", [&] { PM::move(pm, PM::new_<int>(1)); },
       arraycoreSite("move", "Data.Vector.Primitive.Mutable", 521, 8, 521, 14)},
      {"Data.Vector.Unboxed.copy", [&] { U::copy(U::thaw(U::singleton(1)), uv); },
       arraycoreSite("copy", "Data.Vector.Unboxed", 1968, 8, 1968, 14)},
      {"Data.Vector.Unboxed.backpermute", [&] { (void)U::backpermute(uv, U::fromList<Int>({2})); },
       arraycoreSite("backpermute", "Data.Vector.Unboxed", 873, 15, 873, 28)},
      {"Data.Vector.Unboxed.!", [&] { (void)U::at(uv, 2); }, arraycoreSite("!", "Data.Vector.Unboxed", 306, 7, 306, 12)},
      {"Data.Vector.Unboxed.indexM", [&] { (void)U::indexM<C>(uv, 5); },
       arraycoreSite("indexM", "Data.Vector.Unboxed", 361, 10, 361, 18)},
      {"Data.Vector.Unboxed.slice", [&] { (void)U::slice(-1, 1, uv); },
       arraycoreSite("slice", "Data.Vector.Unboxed", 403, 9, 403, 16)},
      {"Data.Vector.Unboxed.Mutable.slice", [&] { (void)UM::slice(1, 2, um); },
       arraycoreSite("slice", "Data.Vector.Unboxed.Mutable", 105, 9, 105, 16)},
      {"Data.Vector.Unboxed.Mutable.new", [] { (void)UM::new_<int>(-1); },
       arraycoreSite("new", "Data.Vector.Unboxed.Mutable", 188, 7, 188, 12)},
      {"Data.Vector.Unboxed.Mutable.grow", [&] { (void)UM::grow(um, -1); },
       arraycoreSite("grow", "Data.Vector.Unboxed.Mutable", 276, 8, 276, 14)},
      {"Data.Vector.Unboxed.Mutable.read", [&] { (void)UM::read(um, 2); },
       arraycoreSite("read", "Data.Vector.Unboxed.Mutable", 310, 8, 310, 14)},
      {"Data.Vector.Unboxed.Mutable.write", [&] { UM::write(um, 2, 0); },
       arraycoreSite("write", "Data.Vector.Unboxed.Mutable", 332, 9, 332, 16)},
      {"Data.Vector.Unboxed.Mutable.modify", [&] { UM::modify(um, [](int a) { return a; }, 2); },
       arraycoreSite("modify", "Data.Vector.Unboxed.Mutable", 337, 10, 337, 18)},
      {"Data.Vector.Unboxed.Mutable.modifyM", [&] { UM::modifyM(um, [](int a) { return a; }, 2); },
       arraycoreSite("modifyM", "Data.Vector.Unboxed.Mutable", 344, 11, 344, 20)},
      {"Data.Vector.Unboxed.Mutable.swap", [&] { UM::swap(um, 0, 2); },
       arraycoreSite("swap", "Data.Vector.Unboxed.Mutable", 349, 8, 349, 14)},
      {"Data.Vector.Unboxed.Mutable.exchange", [&] { (void)UM::exchange(um, 2, 0); },
       arraycoreSite("exchange", "Data.Vector.Unboxed.Mutable", 354, 12, 354, 22)},
      {"Data.Vector.Unboxed.Mutable.copy", [&] { UM::copy(um, um); },
       arraycoreSite("copy", "Data.Vector.Unboxed.Mutable", 405, 8, 405, 14)},
      {"Data.Vector.Unboxed.Mutable.move", [&] { UM::move(um, UM::new_<int>(1)); },
       arraycoreSite("move", "Data.Vector.Unboxed.Mutable", 428, 8, 428, 14)},
      {"Data.Vector.Storable.!", [&] { (void)S::at(sv, 2); }, arraycoreSite("!", "Data.Vector.Storable", 349, 7, 349, 12)},
      {"Data.Vector.Storable.indexM", [&] { (void)S::indexM<C>(sv, -1); },
       arraycoreSite("indexM", "Data.Vector.Storable", 404, 10, 404, 18)},
      {"Data.Vector.Storable.slice", [&] { (void)S::slice(1, 2, sv); },
       arraycoreSite("slice", "Data.Vector.Storable", 447, 9, 447, 16)},
      {"Data.Vector.Storable.copy", [&] { S::copy(SM::new_<int>(1), sv); },
       arraycoreSite("copy", "Data.Vector.Storable", 1939, 8, 1939, 14)},
      {"Data.Vector.Storable.backpermute", [&] { (void)S::backpermute(sv, S::fromList<Int>({2})); },
       arraycoreSite("backpermute", "Data.Vector.Storable", 866, 15, 866, 28)},
      {"Data.Vector.Storable.Mutable.slice", [&] { (void)SM::slice(1, 2, sm); },
       arraycoreSite("slice", "Data.Vector.Storable.Mutable", 297, 9, 297, 16)},
      {"Data.Vector.Storable.Mutable.new", [] { (void)SM::new_<int>(-1); },
       arraycoreSite("new", "Data.Vector.Storable.Mutable", 380, 7, 380, 12)},
      {"Data.Vector.Storable.Mutable.grow", [&] { (void)SM::grow(sm, -1); },
       arraycoreSite("grow", "Data.Vector.Storable.Mutable", 468, 8, 468, 14)},
      {"Data.Vector.Storable.Mutable.read", [&] { (void)SM::read(sm, 2); },
       arraycoreSite("read", "Data.Vector.Storable.Mutable", 502, 8, 502, 14)},
      {"Data.Vector.Storable.Mutable.write", [&] { SM::write(sm, 2, 0); },
       arraycoreSite("write", "Data.Vector.Storable.Mutable", 525, 9, 525, 16)},
      {"Data.Vector.Storable.Mutable.modify", [&] { SM::modify(sm, [](int a) { return a; }, 2); },
       arraycoreSite("modify", "Data.Vector.Storable.Mutable", 530, 10, 530, 18)},
      {"Data.Vector.Storable.Mutable.modifyM", [&] { SM::modifyM(sm, [](int a) { return a; }, 2); },
       arraycoreSite("modifyM", "Data.Vector.Storable.Mutable", 537, 11, 537, 20)},
      {"Data.Vector.Storable.Mutable.swap", [&] { SM::swap(sm, 0, 2); },
       arraycoreSite("swap", "Data.Vector.Storable.Mutable", 543, 8, 543, 14)},
      {"Data.Vector.Storable.Mutable.exchange", [&] { (void)SM::exchange(sm, 2, 0); },
       arraycoreSite("exchange", "Data.Vector.Storable.Mutable", 548, 12, 548, 22)},
      {"Data.Vector.Storable.Mutable.copy", [&] { SM::copy(sm, sm); },
       arraycoreSite("copy", "Data.Vector.Storable.Mutable", 599, 8, 599, 14)},
      {"Data.Vector.Storable.Mutable.move", [&] { SM::move(sm, SM::new_<int>(1)); },
       arraycoreSite("move", "Data.Vector.Storable.Mutable", 622, 8, 622, 14)},
  };
  // Every row is tried even after one fails, because ADD_FAILURE and EXPECT_EQ record the failure
  // and go on.
  for (const Row& r : rows) {
    try {
      r.fail();
      // Reached only when fail returned normally; the row is reported and the loop moves on. An
      // exception of any type other than Platform::Error is not caught and ends the test.
      ADD_FAILURE() << r.name << " did not fail";
    } catch (const Platform::Error& e) {
      // entriesOf turns the error's call stack into a list of entries that compare with ==, the
      // same type as r.last.
      const std::vector<chains::Entry> chain = chains::entriesOf(e.callStack());
      // An empty chain has no last entry to read; ASSERT_FALSE returns from the whole test here,
      // so the rows after this one go unchecked.
      ASSERT_FALSE(chain.empty()) << r.name;
      // Only the last entry is compared, so the entries before it may differ from call to call.
      EXPECT_EQ(chain.back(), r.last) << r.name;
    }
  }
}

}  // namespace

}  // namespace family_surface_test
