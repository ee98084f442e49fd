// The instances for element streams and bundles: the align step machine and
// the lockstep zip.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <Data/Unisect.hpp>
#include <Data/Vector/Fusion/Bundle/Monadic.hpp>
#include <Data/Vector/Fusion/Bundle/Size.hpp>
#include <Data/Vector/Generic/Mutable.hpp>
#include <Data/Vector/Unboxed.hpp>
#include <Platform/Error.hpp>

#include "Support.hpp"

namespace stream_instance_test {

using namespace unisecttest;
namespace U = Data::Unisect;
namespace BM = Data::Vector::Fusion::Bundle::Monadic;
namespace SZ = Data::Vector::Fusion::Bundle::Size;
using Data::Stream::Monadic::makeStream;
using Data::Stream::Monadic::Step;
using Platform::Id;
using StreamK = Data::Unisect::Internal::StreamK<Id>;

namespace {

// A stream of xs that logs name@state at each of its steps; with skips, a
// Skip comes before every element.
template <class T>
auto logged(std::vector<std::string>& log, std::string name, std::vector<T> xs, bool skips = false) {
  return makeStream<Id>(
      [&log, name, xs, skips](const Int& s) {
        using Out = Step<T, Int>;
        log.push_back(name + "@" + std::to_string(s));
        const Int i = skips ? s / 2 : s;
        if (skips && s % 2 == 0 && i < static_cast<Int>(xs.size())) return Out::skip(s + 1);
        if (i < static_cast<Int>(xs.size())) return Out::yield(xs[static_cast<std::size_t>(i)], s + 1);
        return Out::done();
      },
      Int{0});
}

// The steps of a stream of plain steps, as Y/S/D, and its elements.
template <class St>
auto run(const St& st) {
  using E = typename St::Elem;
  std::pair<std::string, std::vector<E>> out;
  auto s = st.start;
  for (;;) {
    auto r = st.step(s);
    if (r.isDone()) {
      out.first += 'D';
      return out;
    }
    out.first += r.isYield() ? 'Y' : 'S';
    if (r.isYield()) out.second.push_back(r.elem());
    s = r.state();
  }
}

std::string tagOf(const TI& t) {
  if (t.isThese()) return "These " + std::to_string(t.here()) + " " + std::to_string(t.there());
  if (t.isThis()) return "This " + std::to_string(t.here());
  return "That " + std::to_string(t.there());
}

}  // namespace

TEST(StreamAlign, StepsEachInputAsTheMachineSays) {
  struct Case {
    std::vector<int> left, right;
    std::string steps;
    std::vector<std::string> elems, log;
  };
  const Case cases[] = {
      {{}, {}, "SD", {}, {"L@0", "R@0"}},
      {{1, 2, 3}, {10}, "SYSYSYSD", {"These 1 10", "This 2", "This 3"},
       {"L@0", "R@0", "L@1", "R@1", "L@2", "R@1", "L@3", "R@1"}},
      {{1}, {10, 20, 30}, "SYSYYD", {"These 1 10", "That 20", "That 30"},
       {"L@0", "R@0", "L@1", "R@1", "R@2", "R@3"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> log;
    auto st = U::alignWith<StreamK>([](const TI& t) { return tagOf(t); }, logged(log, "L", c.left),
                                    logged(log, "R", c.right));
    EXPECT_TRUE(log.empty());
    auto [steps, elems] = run(st);
    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(elems, c.elems);
    EXPECT_EQ(log, c.log);
  }
}

TEST(StreamAlign, SkipsPassThrough) {
  std::vector<std::string> log;
  auto [steps, elems] = run(U::align<StreamK>(logged(log, "L", std::vector<int>{1}, true),
                                              logged(log, "R", std::vector<int>{2, 3}, true)));
  EXPECT_EQ(steps, "SSSYSSYD");
  EXPECT_EQ(elems, (std::vector<TI>{TI(1, 2), That(3)}));
}

TEST(StreamAlign, DeferredElementsStayDeferred) {
  // Over deferred elements f runs only when an element is used.
  std::vector<std::string> log;
  auto lazies = makeStream<Id>(
      [](const Int& s) {
        using Out = Step<Lazy<int>, Int>;
        return s < 2 ? Out::yield(Lazy<int>::value(static_cast<int>(s)), s + 1) : Out::done();
      },
      Int{0});
  auto st = U::alignWith<StreamK>([](const TI&) -> int { throw std::runtime_error("boom"); }, lazies, lazies);
  auto [steps, elems] = run(st);
  EXPECT_EQ(steps, "SYSYSD");
  ASSERT_EQ(elems.size(), 2u);
  EXPECT_THROW((void)elems[0].get(), std::runtime_error);
}

TEST(StreamZip, TheLeftInputIsSteppedFirst) {
  std::vector<std::string> log;
  auto [steps, elems] = run(U::zip<StreamK>(logged(log, "L", std::vector<int>{1, 2, 3}), logged(log, "R", std::vector<int>{10})));
  EXPECT_EQ(elems, (std::vector<std::pair<int, int>>{{1, 10}}));
  EXPECT_EQ(steps, "SYSD");
  EXPECT_EQ(log, (std::vector<std::string>{"L@0", "R@0", "L@1", "R@1"}));
  auto [s2, e2] = run(U::zipWith<StreamK>([](int x, int y) { return x * y; }, logged(log, "L", std::vector<int>{2}),
                                          logged(log, "R", std::vector<int>{3, 4})));
  EXPECT_EQ(e2, (std::vector<int>{6}));
  auto [s3, e3] = run(U::nil<StreamK, int>());
  EXPECT_EQ(s3, "D");
}

TEST(BundleAlign, HintsAndElements) {
  using V = Data::Vector::Vector<int>;
  using BK = Data::Unisect::Internal::BundleK<Id, V>;
  std::vector<std::string> log;
  auto bundle = [&log](std::vector<int> xs, SZ::Size hint) { return BM::fromStream<V>(logged(log, "B", xs), hint); };
  struct Case {
    SZ::Size a, b, align, zip;
  };
  const Case cases[] = {{SZ::Exact(3), SZ::Exact(5), SZ::Exact(5), SZ::Exact(3)},
                        {SZ::Exact(3), SZ::Max(5), SZ::Max(5), SZ::Max(3)},
                        {SZ::Exact(5), SZ::Max(3), SZ::Exact(5), SZ::Max(3)},
                        {SZ::Exact(3), SZ::Unknown(), SZ::Unknown(), SZ::Max(3)},
                        {SZ::Unknown(), SZ::Exact(3), SZ::Unknown(), SZ::Max(3)}};
  for (const Case& c : cases) {
    EXPECT_EQ(SZ::show(U::align<BK>(bundle({}, c.a), bundle({}, c.b)).sSize()), SZ::show(c.align));
    EXPECT_EQ(SZ::show(U::zip<BK>(bundle({}, c.a), bundle({}, c.b)).sSize()), SZ::show(c.zip));
  }
  auto n = U::nil<BK, int>();
  EXPECT_EQ(SZ::show(n.sSize()), "Exact 0");
  EXPECT_FALSE(sVector(n).has_value());
  EXPECT_EQ(run(n.sElems).first, "D");
  auto [steps, elems] = run(U::align<BK>(n, bundle({4, 5}, SZ::Exact(2))).sElems);
  EXPECT_EQ(elems, (std::vector<TI>{That(4), That(5)}));
}

// The hint of an aligned bundle reads the first input's hint first, and the
// second's only when the first is not Unknown; a hint that fails when read
// fails the aligned hint, the first input's failure first. The hint of a
// zip reads both, the first first.
TEST(BundleAlign, ReadsTheFirstHintFirstAndTheSecondOnlyWhenItMatters) {
  using V = Data::Vector::Vector<int>;
  using BK = Data::Unisect::Internal::BundleK<Id, V>;
  std::vector<std::string> log;
  // A bundle whose hint logs its name when read, then is h or fails.
  auto bundle = [&log](std::string name, std::optional<SZ::Size> h) {
    return BM::fromStream<V>(logged(log, name, std::vector<int>{}), [&log, name, h]() -> SZ::Size {
      log.push_back(name + " hint");
      if (!h) throw std::runtime_error(name + " hint fails");
      return *h;
    });
  };
  struct Case {
    std::optional<SZ::Size> a, b;
    std::string align;  // the hint shown, or the failure
    std::vector<std::string> alignReads;
    std::string zip;
  };
  const std::optional<SZ::Size> fails;
  const std::vector<Case> cases = {
      {SZ::Exact(3), SZ::Exact(5), "Exact 5", {"a hint", "b hint"}, "Exact 3"},
      {SZ::Max(3), SZ::Unknown(), "Unknown", {"a hint", "b hint"}, "Max 3"},
      {SZ::Unknown(), SZ::Exact(5), "Unknown", {"a hint"}, "Max 5"},
      {SZ::Unknown(), fails, "Unknown", {"a hint"}, "b hint fails"},
      {fails, fails, "a hint fails", {"a hint"}, "a hint fails"},
      {SZ::Exact(3), fails, "b hint fails", {"a hint", "b hint"}, "b hint fails"},
  };
  auto shown = [](const auto& bundle) {
    try {
      return SZ::show(bundle.sSize());
    } catch (const std::runtime_error& e) {
      return std::string(e.what());
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.align << " / " << c.zip);
    log.clear();
    const auto aligned = U::align<BK>(bundle("a", c.a), bundle("b", c.b));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(shown(aligned), c.align);
    EXPECT_EQ(log, c.alignReads);
    log.clear();
    EXPECT_EQ(shown(U::zip<BK>(bundle("a", c.a), bundle("b", c.b))), c.zip);
    EXPECT_EQ(log.front(), "a hint");
  }
}

// The chunks of an aligned bundle over inputs stepped one by one (with skips)
// write what its elements are, into a strict array and into a boxed one,
// whether the hint is exact or unknown.
TEST(BundleAlign, ChunksWriteTheElements) {
  namespace UV = Data::Vector::Unboxed;
  namespace VG = Data::Vector::Generic;
  std::vector<std::string> log;
  const auto f = [](const TI& t) { return (t.hasHere() ? t.here() : 0) * 100 + (t.hasThere() ? t.there() : 0); };
  auto materialise = [&]<class V>(const std::vector<int>& xs, const std::vector<int>& ys, bool exact) {
    using BK = Data::Unisect::Internal::BundleK<Id, V>;
    auto hint = [exact](const std::vector<int>& zs) { return exact ? SZ::Exact(static_cast<Int>(zs.size())) : SZ::Unknown(); };
    auto b = U::alignWith<BK>(f, BM::fromStream<V>(logged(log, "A", xs, true), hint(xs)),
                              BM::fromStream<V>(logged(log, "B", ys, true), hint(ys)));
    const V v = VG::Base::VectorImpl<V>::basicUnsafeFreeze(VG::Mutable::vunstream<V>(b));
    std::vector<int> out;
    for (Int i = 0; i < VG::length(v); ++i) {
      const auto x = VG::unsafeIndex(v, i);
      if constexpr (Platform::IsLazy<decltype(x)>)
        out.push_back(x.get());
      else
        out.push_back(x);
    }
    return out;
  };
  struct Case {
    std::vector<int> xs, ys, want;
  };
  for (const Case& c : {Case{{1, 2, 3}, {4}, {104, 200, 300}}, Case{{1}, {4, 5, 6}, {104, 5, 6}},
                        Case{{1, 2}, {4, 5}, {104, 205}}, Case{{}, {}, {}}}) {
    for (const bool exact : {true, false}) {
      EXPECT_EQ(materialise.operator()<UV::Vector<int>>(c.xs, c.ys, exact), c.want);
      EXPECT_EQ(materialise.operator()<Data::Vector::Vector<int>>(c.xs, c.ys, exact), c.want);
    }
  }
}

// The chunks of a zipped bundle write the pairs of the positions of both
// inputs, whether the hint is exact or unknown; the left input is pulled one
// element past the right input's end, and no further.
TEST(BundleZip, ChunksWriteThePairs) {
  using V = Data::Vector::Vector<std::pair<int, int>>;
  using BK = Data::Unisect::Internal::BundleK<Id, V>;
  namespace VG = Data::Vector::Generic;
  struct Case {
    std::vector<int> xs, ys;
    std::vector<std::pair<int, int>> want;
    Int leftSteps;  // steps of the left input, skips included
  };
  for (const Case& c : {Case{{1, 2, 3}, {4}, {{1, 4}}, 4}, Case{{1}, {4, 5, 6}, {{1, 4}}, 3},
                        Case{{1, 2}, {4, 5}, {{1, 4}, {2, 5}}, 5}, Case{{}, {4}, {}, 1}}) {
    for (const bool exact : {true, false}) {
      std::vector<std::string> log;
      auto hint = [exact](const std::vector<int>& zs) { return exact ? SZ::Exact(static_cast<Int>(zs.size())) : SZ::Unknown(); };
      auto b = U::zip<BK>(BM::fromStream<V>(logged(log, "A", c.xs, true), hint(c.xs)),
                          BM::fromStream<V>(logged(log, "B", c.ys, true), hint(c.ys)));
      const V v = VG::Base::VectorImpl<V>::basicUnsafeFreeze(VG::Mutable::vunstream<V>(b));
      std::vector<std::pair<int, int>> got;
      for (Int i = 0; i < VG::length(v); ++i) got.push_back(VG::unsafeIndex(v, i).get());
      EXPECT_EQ(got, c.want) << exact;
      EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& e) { return e[0] == 'A'; }), c.leftSteps)
          << exact;
    }
  }
}

// The align step's one state without a result is never reached; its guard
// fails as a failed pattern match does: a source span, no call-site chain.
TEST(StreamAlign, UnreachableStateFailsAsAFailedMatch) {
  try {
    Data::Unisect::Internal::detail::alignStepUnreachable();
  } catch (const Platform::Error& e) {
    EXPECT_EQ(e.message(), "src/Data/Unisect/Internal:(746,25)-(748,43): Non-exhaustive patterns in case");
    EXPECT_TRUE(e.callStack().entries().empty());
  }
}

}  // namespace stream_instance_test
