// The family surface table (FamilySurface.hpp) expanded once for every
// family module and its mutable module, inside a function template per
// family that is instantiated once (each family's checks<void>). The
// includer defines ROW(kind, name, boxed, primitive, unboxed, storable,
// call, result type) in terms of SURFACE_COLUMN(b, p, u, s), which picks the
// family's status; the calls are written with the arguments below. Included
// once per translation unit; it has no include guard.
#include <Data/Vector.hpp>
#include <Data/Vector/Mutable.hpp>
#include <Data/Vector/Primitive.hpp>
#include <Data/Vector/Primitive/Mutable.hpp>
#include <Data/Vector/Storable.hpp>
#include <Data/Vector/Storable/Mutable.hpp>
#include <Data/Vector/Unboxed.hpp>
#include <Data/Vector/Unboxed/Mutable.hpp>

#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <Data/List/NonEmpty.hpp>
#include <Platform/Context.hpp>
#include <Platform/Data.hpp>
#include <Platform/Lazy.hpp>
#include <Platform/NFData.hpp>
#include <Platform/Read.hpp>
#include <Platform/Show.hpp>

namespace family_surface {

namespace {

using Platform::Int;

// A type that names T but depends on D, so that a pending row's call is
// looked at only when the checks are instantiated (and then fails quietly).
template <class D, class T>
struct Dep {
  using type = T;
};

// What the reflection rows' k gives.
using GfoldlResult = int;
using GunfoldResult = int;

// A monoid of ints, for the folds that take one.
struct Sum {
  // The identity of the monoid: mappend(mempty(), a) is 0 + a, which is a for every a, so a fold
  // through Sum over an empty array gives 0.
  static int mempty() { return 0; }
  // Plain int addition. It is associative, so a fold may group its steps either way:
  // mappend(mappend(1, 2), 3) and mappend(1, mappend(2, 3)) are both 6.
  static int mappend(int a, int b) { return a + b; }
};

// The arguments every row's call is written with; Fam names the family's
// types (V, MV, E and the few element types a family may lack).
#define SURFACE_ARGUMENTS                                                                                                   \
  using I = typename Dep<D, int>::type;                                                                                     \
  using C = Platform::Maybe;                                                                                                \
  [[maybe_unused]] typename Dep<D, V<int>>::type v, w;                                                                      \
  [[maybe_unused]] typename Dep<D, std::vector<V<int>>>::type vs;                                                           \
  [[maybe_unused]] typename Dep<D, V<Int>>::type is;                                                                        \
  [[maybe_unused]] typename Dep<D, VPairs>::type vp;                                                                        \
  [[maybe_unused]] typename Dep<D, VOptions>::type vo;                                                                      \
  [[maybe_unused]] typename Dep<D, VBools>::type vb;                                                                        \
  [[maybe_unused]] typename Dep<D, MV<int>>::type mv, mw;                                                                   \
  [[maybe_unused]] typename Dep<D, MVPairs>::type mvp;                                                                      \
  [[maybe_unused]] typename Dep<D, Int>::type n{}, i{};                                                                     \
  [[maybe_unused]] typename Dep<D, int>::type x{};                                                                          \
  [[maybe_unused]] typename Dep<D, long>::type lx{};                                                                        \
  [[maybe_unused]] typename Dep<D, std::vector<int>>::type xs;                                                              \
  [[maybe_unused]] typename Dep<D, std::vector<std::pair<Int, int>>>::type ups;                                             \
  [[maybe_unused]] typename Dep<D, std::string>::type s, out;                                                               \
  [[maybe_unused]] typename Dep<D, std::string_view>::type text;                                                            \
  [[maybe_unused]] typename Dep<D, Arr>::type arr;                                                                          \
  [[maybe_unused]] typename Dep<D, MArr>::type marr;                                                                        \
  [[maybe_unused]] typename Dep<D, Fp>::type fp;                                                                            \
  [[maybe_unused]] const auto f = [](int a) { return a + 1; };                                                              \
  [[maybe_unused]] const auto fi = [](Int j) { return static_cast<int>(j); };                                               \
  [[maybe_unused]] const auto f2 = [](int a, int b) { return a + b; };                                                      \
  [[maybe_unused]] const auto fn = [](const auto&... a) -> int { return (0 + ... + a); };                                   \
  [[maybe_unused]] const auto fin = [](Int, const auto&... a) -> int { return (0 + ... + a); };                             \
  [[maybe_unused]] const auto fix2 = [](Int j, int a) { return static_cast<int>(j) + a; };                                  \
  [[maybe_unused]] const auto fai = [](int acc, Int j, int a) { return acc + static_cast<int>(j) + a; };                    \
  [[maybe_unused]] const auto fia3 = [](Int j, int a, int acc) { return acc + static_cast<int>(j) + a; };                   \
  [[maybe_unused]] const auto fu = [](int a) -> std::optional<std::pair<int, int>> { return std::pair(a, a); };             \
  [[maybe_unused]] const auto fe = [](int a) { return std::pair(a, a); };                                                   \
  [[maybe_unused]] const auto fc = [](const auto&) { return 0; };                                                           \
  [[maybe_unused]] const auto fv = [](int) -> V<int> { throw 0; };                                                          \
  [[maybe_unused]] const auto fa = [](int a) -> std::optional<int> { return a; };                                           \
  [[maybe_unused]] const auto fia = [](Int j) -> std::optional<int> { return static_cast<int>(j); };                        \
  [[maybe_unused]] const auto fia2 = [](Int, int a) -> std::optional<int> { return a; };                                    \
  [[maybe_unused]] const auto f2a = [](int a, int) -> std::optional<int> { return a; };                                     \
  [[maybe_unused]] const auto fi2a = [](Int, int a, int) -> std::optional<int> { return a; };                               \
  [[maybe_unused]] const auto fai2a = [](int a, Int, int) -> std::optional<int> { return a; };                              \
  [[maybe_unused]] const auto fum = [](int) -> std::optional<std::optional<std::pair<int, int>>> { return std::nullopt; };  \
  [[maybe_unused]] const auto fem = [](int a) -> std::optional<std::pair<int, int>> { return std::pair(a, a); };            \
  [[maybe_unused]] const auto act = []() -> std::optional<int> { return 0; };                                               \
  [[maybe_unused]] const auto act0 = []() { return 0; };                                                                    \
  [[maybe_unused]] const auto act1 = [](const MV<int>&) {};                                                                 \
  [[maybe_unused]] const auto mk = []() -> MV<int> { throw 0; };                                                            \
  [[maybe_unused]] const auto mkOpt = []() -> std::optional<MV<int>> { throw 0; };                                          \
  [[maybe_unused]] const auto p = [](int a) { return a > 0; };                                                              \
  [[maybe_unused]] const auto ip = [](Int, int a) { return a > 0; };                                                        \
  [[maybe_unused]] const auto pa = [](int a) -> std::optional<bool> { return a > 0; };                                      \
  [[maybe_unused]] const auto fo = [](int a) -> std::optional<int> { return a; };                                           \
  [[maybe_unused]] const auto fio = [](Int, int a) -> std::optional<int> { return a; };                                     \
  [[maybe_unused]] const auto foa = [](int a) -> std::optional<std::optional<int>> { return std::optional<int>(a); };       \
  [[maybe_unused]] const auto fioa = [](Int, int a) -> std::optional<std::optional<int>> { return std::optional<int>(a); }; \
  [[maybe_unused]] const auto fe2 = [](int) -> Platform::Either<int, int> { throw 0; };                                     \
  [[maybe_unused]] const auto eq2 = [](int a, int b) { return a == b; };                                                    \
  [[maybe_unused]] const auto cmp2 = [](int a, int b) { return Platform::compare(a, b); };                                  \
  [[maybe_unused]] const auto withPtr = [](const auto&) { return 0; };                                                      \
  [[maybe_unused]] const auto showElem = [](int, const auto&, std::string&) {};                                             \
  [[maybe_unused]] const auto showElems = [](const auto&, std::string&) {};                                                 \
  [[maybe_unused]] const auto fix = [](const Platform::Lazy<int>&) -> V<int> { throw 0; };                                  \
  [[maybe_unused]] const auto readElem = [](int d, std::string_view t) { return Platform::readsPrec<int>(d, t); };          \
  [[maybe_unused]] const auto readElems = [](std::string_view t) { return Platform::readListPrec<int>(0, t); };             \
  [[maybe_unused]] const auto readElemsPrec = [](int d, std::string_view t) { return Platform::readListPrec<int>(d, t); }; \
  [[maybe_unused]] const auto gk = [](auto, auto&&...) -> GfoldlResult { return 0; };                                       \
  [[maybe_unused]] const auto gz = [](auto g) { return g; };                                                                \
  [[maybe_unused]] const auto gml = [](const auto&) -> std::optional<std::vector<int>> { return std::nullopt; };            \
  [[maybe_unused]] typename Dep<D, Platform::Constr>::type constr;                                                          \
  [[maybe_unused]] typename Dep<D, Data::List::NonEmpty::NonEmpty<V<int>>>::type* nvs = nullptr;                            \
  (void)sizeof(I);

}  // namespace

// The checks of each family, instantiated once: external, so that each
// instantiation is kept without a caller.
namespace surface {

// Stand-ins for the element types a family does not hold: the rows that use
// them are `none` there.
struct NoArray {};

// ---------------------------------------------------------------------------
// Boxed arrays.
namespace boxed {
namespace NS = Data::Vector;
namespace NSM = Data::Vector::Mutable;
// The family's immutable array at any element type. SURFACE_ARGUMENTS is written once against the
// bare name V (v, w, is, vs), and this alias points it at the boxed module's Vector.
template <class T>
using V = NS::Vector<T>;
// The boxed mutable array, which SURFACE_ARGUMENTS names as MV for mv and mw and for the return
// and parameter types of act1, mk and mkOpt.
template <class T>
using MV = NSM::MVector<T>;
using E = Platform::Lazy<int>;
using VPairs = V<std::pair<int, int>>;
using VOptions = V<std::optional<int>>;
using VBools = V<bool>;
using MVPairs = MV<int>;
using Arr = Data::Primitive::Array<int>;
using MArr = Data::Primitive::MutableArray<int>;
using Fp = NoArray;
using ListOf = decltype(Data::Vector::Generic::toList(std::declval<const V<int>&>()));

// D takes no part except through Dep: every declared argument's type depends on it, so no row's
// call is resolved until checks<void> is instantiated below. The body is the arguments, then each
// table row with SURFACE_COLUMN yielding the b column.
template <class D>
void checks() {
  // Has to come before the table's include, because the rows' calls name v, mv, f, xs and the rest
  // declared here. With Dep, a type this family lacks only fails when it is instantiated.
  SURFACE_ARGUMENTS
#define SURFACE_COLUMN(b, p, u, s) b
#include "FamilySurface.hpp"
#undef SURFACE_COLUMN
}
// Instantiating with D = void is what makes the compiler look at every row's call for the boxed
// family. The #undef above frees SURFACE_COLUMN so the next family can define it with another
// column.
template void checks<void>();
}  // namespace boxed

// ---------------------------------------------------------------------------
// Primitive arrays.
namespace primitive {
namespace NS = Data::Vector::Primitive;
namespace NSM = Data::Vector::Primitive::Mutable;
// Primitive's immutable array. Here VPairs, VOptions and VBools all collapse to V<int>, so the
// rows that use vp, vo or vb still see an object of some array type.
template <class T>
using V = NS::Vector<T>;
// Primitive's mutable array. MVPairs is also only MV<int>, since this module is given no array of
// pairs.
template <class T>
using MV = NSM::MVector<T>;
using E = int;
using VPairs = V<int>;
using VOptions = V<int>;
using VBools = V<int>;
using MVPairs = MV<int>;
using Arr = NoArray;
using MArr = NoArray;
using Fp = NoArray;
using ListOf = decltype(Data::Vector::Generic::toList(std::declval<const V<int>&>()));

// Same shape as the boxed checks. Because SURFACE_COLUMN yields p here, each row reads the
// primitive column's status. Arr, MArr and Fp are NoArray, so rows built on them can only be
// marked none.
template <class D>
void checks() {
  // Expands the same argument names as for every family, now built from primitive's V, MV and the
  // collapsed element aliases above.
  SURFACE_ARGUMENTS
#define SURFACE_COLUMN(b, p, u, s) p
#include "FamilySurface.hpp"
#undef SURFACE_COLUMN
}
// The one instantiation that compiles the primitive rows. Without it the template body would be
// parsed but its dependent calls never checked.
template void checks<void>();
}  // namespace primitive

// ---------------------------------------------------------------------------
// Unboxed arrays.
namespace unboxed {
namespace NS = Data::Vector::Unboxed;
namespace NSM = Data::Vector::Unboxed::Mutable;
// Unboxed's immutable array. Unlike primitive, VPairs is a real array of std::pair<int, int> and
// VBools a V<bool>. VOptions still falls back to V<int>.
template <class T>
using V = NS::Vector<T>;
// Unboxed's mutable array. Here MVPairs is MV<std::pair<int, int>>, so rows over mvp use a genuine
// pair array in this family alone.
template <class T>
using MV = NSM::MVector<T>;
using E = int;
using VPairs = V<std::pair<int, int>>;
using VOptions = V<int>;
using VBools = V<bool>;
using MVPairs = MV<std::pair<int, int>>;
using Arr = NoArray;
using MArr = NoArray;
using Fp = NoArray;
using ListOf = decltype(Data::Vector::Generic::toList(std::declval<const V<int>&>()));

// The unboxed checks: SURFACE_COLUMN yields u, and the body is otherwise the same text as the
// other families'.
template <class D>
void checks() {
  SURFACE_ARGUMENTS
#define SURFACE_COLUMN(b, p, u, s) u
#include "FamilySurface.hpp"
#undef SURFACE_COLUMN
}
// Compiles every unboxed row once. The #undef before it lets the storable family below redefine
// SURFACE_COLUMN.
template void checks<void>();
}  // namespace unboxed

// ---------------------------------------------------------------------------
// Foreign-memory arrays.
namespace storable {
namespace NS = Data::Vector::Storable;
namespace NSM = Data::Vector::Storable::Mutable;
// The storable immutable array. VBools is V<bool>, while VPairs and VOptions fall back to V<int>.
template <class T>
using V = NS::Vector<T>;
// The storable mutable array. MVPairs is plain MV<int>, as in the boxed and primitive families.
template <class T>
using MV = NSM::MVector<T>;
using E = int;
using VPairs = V<int>;
using VOptions = V<int>;
using VBools = V<bool>;
using MVPairs = MV<int>;
using Arr = NoArray;
using MArr = NoArray;
using Fp = Foreign::ForeignPtr<int>;
using ListOf = decltype(Data::Vector::Generic::toList(std::declval<const V<int>&>()));

// The storable checks: SURFACE_COLUMN yields s. Fp is a real Foreign::ForeignPtr<int> only in this
// family, so the rows that take fp can compile here and are none elsewhere.
template <class D>
void checks() {
  // Declares the shared arguments over storable's types; fp is the one argument whose type differs
  // from every other family's.
  SURFACE_ARGUMENTS
#define SURFACE_COLUMN(b, p, u, s) s
#include "FamilySurface.hpp"
#undef SURFACE_COLUMN
}
// Instantiates the storable checks, the last of the four, so each family module and its mutable
// module has its rows compiled once in this translation unit.
template void checks<void>();
}  // namespace storable

}  // namespace surface

}  // namespace family_surface
