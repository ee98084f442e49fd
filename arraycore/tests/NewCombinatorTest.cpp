// The New recipe's combinators that reach the produced array: materialisation
// from the back, in-place transformation, slicing, and the bundle hand-over.
#include <Data/Vector/Generic/New.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <Data/Vector/Fusion/Bundle/Monadic.hpp>
#include <Platform/Error.hpp>

#include "Chains.hpp"
#include "Recording.hpp"
#include "Streams.hpp"

namespace new_combinator_test {

namespace N = Data::Vector::Generic::New;
namespace B = Data::Vector::Fusion::Bundle::Monadic;
namespace SZ = Data::Vector::Fusion::Bundle::Size;
namespace M = Data::Vector::Generic::Mutable;
using Platform::Int;
using Vec = recording::Vec<int>;
using MVec = recording::MVec<int>;

using chains::Entry;
using chains::entriesOf;
using chains::raisedBy;

namespace {

auto made(std::vector<int> xs) {
  return N::create<Vec>([xs] { return recording::mfromStd<int>(xs); });
}

std::vector<Int> newSizes() {
  std::vector<Int> out;
  for (const auto& c : recording::callsOf("basicUnsafeNew")) out.push_back(c.args.at(0));
  return out;
}

auto keepEven = [](auto s) {
  return B::filter([](int x) { return x % 2 == 0; }, B::fromStream<Vec>(s, SZ::Unknown())).sElems;
};

Entry site(const char* fn, const char* module, int sl, int sc, int el, int ec) {
  return chains::arraycoreSite(fn, module, sl, sc, el, ec);
}
std::vector<Entry> sliceChainUnder(Entry bottom) {
  return {site("error", "Data.Vector.Internal.Check", 100, 12, 100, 19),
          site("checkError", "Data.Vector.Internal.Check", 106, 17, 106, 27),
          site("check", "Data.Vector.Internal.Check", 146, 5, 146, 10),
          site("checkSlice", "Data.Vector.Generic.Mutable", 373, 15, 373, 25), std::move(bottom)};
}

}  // namespace

TEST(NewCombinators, UnstreamRMaterialisesFromTheBackOnEveryRun) {
  struct Case {
    const char* name;
    SZ::Size hint;
    std::vector<Int> sizes;
    Int offset;
  };
  const std::vector<Case> cases = {
      {"Exact 3", SZ::Exact(Int{3}), {3}, 0},
      {"Max 5", SZ::Max(Int{5}), {5}, 2},
      {"Unknown", SZ::Unknown(), {0, 1, 2, 4}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = N::unstreamR(streams::bundleOf<Vec>({1, 2, 3}, c.hint));
    recording::clearLog();
    const MVec a = N::runPrim(r);
    EXPECT_EQ(newSizes(), c.sizes);
    EXPECT_EQ(a.offset, c.offset);
    EXPECT_EQ(recording::toStd(a), (std::vector<int>{3, 2, 1}));
    EXPECT_NE(N::runPrim(r).store, a.store) << "every run allocates afresh";
  }
}

TEST(NewCombinators, TransformsRunInThePlaceOfTheProducedArray) {
  const auto front = N::transform(keepEven, [](SZ::Size s) { return s; }, made({1, 2, 3, 4}));
  const MVec a = N::runPrim(front);
  EXPECT_EQ(recording::toStd(a), (std::vector<int>{2, 4}));
  EXPECT_EQ(*a.store, (std::vector<int>{2, 4, 3, 4}));

  const auto back = N::transformR(keepEven, [](SZ::Size s) { return s; }, made({1, 2, 3, 4}));
  const MVec b = N::runPrim(back);
  EXPECT_EQ(recording::toStd(b), (std::vector<int>{2, 4}));
  EXPECT_EQ(b.offset, 2);
  EXPECT_EQ(*b.store, (std::vector<int>{1, 2, 2, 4}));
}

TEST(NewCombinators, ModifyWithBundleHandsTheBundleOver) {
  const auto b = streams::bundleOf<Vec>({7, 8}, SZ::Exact(Int{2}));
  const auto r = N::modifyWithBundle([](const MVec& a, const auto& bundle) { (void)M::fill(a, bundle.sElems); },
                                     made({1, 2, 3}), b);
  EXPECT_EQ(recording::toStd(N::runPrim(r)), (std::vector<int>{7, 8, 3}));
}

TEST(NewCombinators, SlicingCombinatorsCutTheProducedArray) {
  struct Case {
    const char* name;
    std::function<MVec()> run;
    Int offset;
    std::vector<int> result;
  };
  const std::vector<Case> cases = {
      {"slice 1 2", [] { return N::runPrim(N::slice(1, 2, made({1, 2, 3, 4}))); }, 1, {2, 3}},
      {"init", [] { return N::runPrim(N::init(made({1, 2, 3, 4}))); }, 0, {1, 2, 3}},
      {"tail", [] { return N::runPrim(N::tail(made({1, 2, 3, 4}))); }, 1, {2, 3, 4}},
      {"init of one", [] { return N::runPrim(N::init(made({1}))); }, 0, {}},
      {"tail of one", [] { return N::runPrim(N::tail(made({1}))); }, 1, {}},
      {"take 10", [] { return N::runPrim(N::take(10, made({1, 2, 3, 4}))); }, 0, {1, 2, 3, 4}},
      {"take -1", [] { return N::runPrim(N::take(-1, made({1, 2, 3, 4}))); }, 0, {}},
      {"drop 10", [] { return N::runPrim(N::drop(10, made({1, 2, 3, 4}))); }, 4, {}},
      {"drop -3", [] { return N::runPrim(N::drop(-3, made({1, 2, 3, 4}))); }, 0, {1, 2, 3, 4}},
      {"unsafeSlice 2 1", [] { return N::runPrim(N::unsafeSlice(2, 1, made({1, 2, 3, 4}))); }, 2, {3}},
      {"unsafeInit", [] { return N::runPrim(N::unsafeInit(made({1, 2}))); }, 0, {1}},
      {"unsafeTail", [] { return N::runPrim(N::unsafeTail(made({1, 2}))); }, 1, {2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const MVec out = c.run();
    EXPECT_EQ(out.offset, c.offset);
    EXPECT_EQ(recording::toStd(out), c.result);
  }
}

TEST(NewCombinators, FailingSlicesRaiseWithFixedChainsWhenRun) {
  struct Case {
    const char* name;
    std::function<void()> run;
    std::string message;
    Entry bottom;
  };
  const Entry sliceInNew = site("slice", "Data.Vector.Generic.New", 126, 22, 126, 35);
  const std::vector<Case> cases = {
      {"slice 3 2", [] { (void)N::runPrim(N::slice(3, 2, made({1, 2, 3, 4}))); }, "invalid slice (3,2,4)",
       sliceInNew},
      {"slice -1 0", [] { (void)N::runPrim(N::slice(-1, 0, made({1, 2, 3, 4}))); }, "invalid slice (-1,0,4)",
       sliceInNew},
      {"init of empty", [] { (void)N::runPrim(N::init(made({}))); }, "invalid slice (0,-1,0)",
       site("slice", "Data.Vector.Generic.Mutable", 411, 10, 411, 15)},
      {"tail of empty", [] { (void)N::runPrim(N::tail(made({}))); }, "invalid slice (1,-1,0)",
       site("slice", "Data.Vector.Generic.Mutable", 417, 10, 417, 15)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto e = raisedBy(c.run);
    EXPECT_EQ(e.message(), c.message);
    EXPECT_EQ(entriesOf(e.callStack()), sliceChainUnder(c.bottom));
  }
}

RC_GTEST_PROP(NewCombinators, UnstreamRReversesUnderEveryHint, (const std::vector<int>& xs, unsigned kind)) {
  const Int n = static_cast<Int>(xs.size());
  const SZ::Size hint = kind % 3 == 0 ? SZ::Exact(n) : kind % 3 == 1 ? SZ::Max(n + kind % 7) : SZ::Unknown();
  const auto r = N::unstreamR(streams::bundleOf<Vec>(xs, hint));
  RC_ASSERT(recording::toStd(N::runPrim(r)) == std::vector<int>(xs.rbegin(), xs.rend()));
}

}  // namespace new_combinator_test
