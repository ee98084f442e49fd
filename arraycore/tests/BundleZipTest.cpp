// The lockstep zips of two to six bundles: the elements, the order in which
// the inputs are stepped, and the size hint with the order its inputs' hints
// are read.
#include <Data/Vector/Fusion/Bundle/Monadic.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <Platform/Error.hpp>

#include "Chains.hpp"
#include "Recording.hpp"
#include "Streams.hpp"

namespace bundle_zip_test {

namespace B = Data::Vector::Fusion::Bundle::Monadic;
namespace SZ = Data::Vector::Fusion::Bundle::Size;
using Platform::Direct;
using Platform::Id;
using Platform::Int;
using Platform::Lazy;
using Vec = recording::Vec<int>;
using Script = std::vector<std::optional<int>>;

namespace {

// A hint that notes its label when it is read.
struct NotedHint {
  // Shared string to which each read of the hint appends label.
  std::shared_ptr<std::string> log;
  char label;
  // The Size every read returns.
  SZ::Size hint;
  SZ::Size operator()() const {
    *log += label;
    return hint;
  }
};

// A bundle of a script whose step actions write `label` to the log.
template <class C = Id>
auto logged(Script script, std::shared_ptr<std::string> log, char label, SZ::Size hint = SZ::Unknown()) {
  // Each step action of the script, Done included, appends label to log.
  auto st = streams::scripted<C, int>(std::move(script), [log, label](std::size_t) { *log += label; });
  // The hint logs into a fresh private string, so the shared log sees steps only; cases that need
  // hint reads wrap the stream in their own NotedHint.
  return B::fromStream<Vec>(st, NotedHint{std::make_shared<std::string>(), label, std::move(hint)});
}

// The zip of arity N with f, by name.
template <bool Monadic, class F, class... Bs>
auto zipN(F f, const Bs&... bs) {
  // The if constexpr chain picks zipWithNM or zipWithN by the number of bundles; only arities 2 to
  // 6 have a branch.
  constexpr std::size_t n = sizeof...(Bs);
  if constexpr (Monadic) {
    if constexpr (n == 2) return B::zipWithM(f, bs...);
    if constexpr (n == 3) return B::zipWith3M(f, bs...);
    if constexpr (n == 4) return B::zipWith4M(f, bs...);
    if constexpr (n == 5) return B::zipWith5M(f, bs...);
    if constexpr (n == 6) return B::zipWith6M(f, bs...);
  } else {
    if constexpr (n == 2) return B::zipWith(f, bs...);
    if constexpr (n == 3) return B::zipWith3(f, bs...);
    if constexpr (n == 4) return B::zipWith4(f, bs...);
    if constexpr (n == 5) return B::zipWith5(f, bs...);
    if constexpr (n == 6) return B::zipWith6(f, bs...);
  }
}
// The tuple-yielding zip of the given arity, picked in the same way.
template <class... Bs>
auto tupled(const Bs&... bs) {
  constexpr std::size_t n = sizeof...(Bs);
  if constexpr (n == 2) return B::zip(bs...);
  if constexpr (n == 3) return B::zip3(bs...);
  if constexpr (n == 4) return B::zip4(bs...);
  if constexpr (n == 5) return B::zip5(bs...);
  if constexpr (n == 6) return B::zip6(bs...);
}

// Steps from start until Done and answers the yielded elements with the count of steps, the final
// Done included; a Skip just moves to its new state.
template <class St>
auto stepAll(const St& st) {
  std::pair<std::vector<typename St::Elem>, Int> out{{}, 0};  // elements, steps taken
  auto s = st.start;
  for (;;) {
    auto r = st.step(s);
    ++out.second;
    if (r.isDone()) return out;
    if (r.isYield()) out.first.push_back(r.elem());
    s = std::move(r).state();
  }
}

// What a lockstep zip of these scripts must do, stepped to its end: every
// input in argument order until it yields ('a', 'b', ... per step), then the
// combining action ('F'); the first input to end stops everything.
template <std::size_t N>
std::pair<std::vector<std::array<int, N>>, std::string> zipModel(const std::array<Script, N>& scripts) {
  // The expected yields and the log of letters and F, built by replaying the scripts by hand.
  std::pair<std::vector<std::array<int, N>>, std::string> out;
  // One cursor per input into its script, kept across positions.
  std::array<std::size_t, N> at{};
  for (;;) {
    std::array<int, N> position{};
    for (std::size_t i = 0; i < N; ++i) {
      for (;;) {
        // The letter is logged before the end check, because the step that answers Done is logged
        // too.
        out.second += char('a' + i);
        // An input at the end of its script stops the whole zip at once, even mid-position: {1},
        // {1} give "abFa", and later inputs are not stepped.
        if (at[i] == scripts[i].size()) return out;
        const auto& entry = scripts[i][at[i]++];
        // An empty entry is a Skip: the same input is stepped again before the next input is
        // touched.
        if (entry) {
          position[i] = *entry;
          break;
        }
      }
    }
    // F follows only once all N inputs have yielded for this position.
    out.second += 'F';
    out.first.push_back(position);
  }
}

template <std::size_t N, std::size_t... I>
void checkZipLaw(std::index_sequence<I...>) {
  std::array<Script, N> scripts;
  for (auto& script : scripts) {
    const auto xs = *rc::gen::arbitrary<std::vector<int>>();
    // inRange(0, 3) gives 0 to 2 skips, one count before each element and one after the last, so
    // every script may start and end with skips.
    const auto skips = *rc::gen::container<std::vector<int>>(xs.size() + 1, rc::gen::inRange(0, 3));
    for (std::size_t j = 0; j <= xs.size(); ++j) {
      script.insert(script.end(), static_cast<std::size_t>(skips[j]), std::nullopt);
      if (j < xs.size()) script.push_back(xs[j]);
    }
  }
  const auto [expected, expectedLog] = zipModel<N>(scripts);

  // The combining action records its place among the input steps.
  auto log = std::make_shared<std::string>();
  // The combining action and the inputs share one log, so the order of F among the steps is
  // visible.
  auto withF = zipN<true>(
      [log](auto... x) {
        *log += 'F';
        return std::array<int, N>{x...};
      },
      logged<Direct>(scripts[I], log, char('a' + I))...);
  const auto [got, steps] = stepAll(withF.sElems);
  RC_ASSERT(got == expected);
  RC_ASSERT(*log == expectedLog);
  // Exactly one input step per step of the zip.
  RC_ASSERT(steps == static_cast<Int>(std::count_if(log->begin(), log->end(), [](char c) { return c != 'F'; })));

  // The chunk stream runs the same steps again; the tuple and plain forms
  // give the same elements.
  log->clear();
  // Walking the chunk stream reruns the same input actions in the same order, one chunk per zipped
  // element.
  RC_ASSERT(static_cast<std::size_t>(stepAll(sChunks(withF)).first.size()) == expected.size());
  RC_ASSERT(*log == expectedLog);
  const auto tuples = stepAll(tupled(logged(scripts[I], log, char('a' + I))...).sElems).first;
  const auto plain =
      stepAll(zipN<false>([](auto... x) { return std::array<int, N>{x...}; }, logged(scripts[I], log, char('a' + I))...)
                  .sElems)
          .first;
  RC_ASSERT(plain == expected);
  RC_ASSERT(tuples.size() == expected.size());
  for (std::size_t k = 0; k < tuples.size(); ++k) {
    // std::apply turns each tuple into an array so it can be compared with the model.
    const std::array<int, N> asArray = std::apply([](auto... x) { return std::array<int, N>{x...}; }, tuples[k]);
    RC_ASSERT(asArray == expected[k]);
  }
}

}  // namespace

RC_GTEST_PROP(BundleZipLaws, TwoWay, ()) { checkZipLaw<2>(std::make_index_sequence<2>()); }
RC_GTEST_PROP(BundleZipLaws, ThreeWay, ()) { checkZipLaw<3>(std::make_index_sequence<3>()); }
RC_GTEST_PROP(BundleZipLaws, FourWay, ()) { checkZipLaw<4>(std::make_index_sequence<4>()); }
RC_GTEST_PROP(BundleZipLaws, FiveWay, ()) { checkZipLaw<5>(std::make_index_sequence<5>()); }
RC_GTEST_PROP(BundleZipLaws, SixWay, ()) { checkZipLaw<6>(std::make_index_sequence<6>()); }

// For example, {1,2,3} against {1,2,3,4,5} runs three abF rounds, then a answers Done:
// "abFabFabFa", and b is not stepped again.
TEST(BundleZips, TheShortestInputEndsThePass) {
  struct Case {
    std::vector<Script> inputs;
    std::string steps;  // a, b, ... per input step; F per combining action
  };
  const std::vector<Case> cases = {
      {{{}, {1, 2}}, "a"},
      {{{1, 2}, {}}, "ab"},
      {{{1, 2, 3}, {1, 2, 3, 4, 5}}, "abFabFabFa"},
      {{{1, 2, 3, 4, 5}, {1, 2, 3}}, "abFabFabFab"},
      {{{1, 2, 3, 4, 5}, {1, 2, 3}, {1, 2, 3, 4}}, "abcFabcFabcFab"},
      {{{1, 2, 3}, {1, 2, 3}, {1, 2}}, "abcFabcFabc"},
      {{{1, 2}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}}, "abcFabcFa"},
      {{{1}, {1}, {1}, {1}}, "abcdFa"},
      {{{1, 2, 3, 4, 5}, {1, 2, 3}, {1, 2, 3, 4}, {1, 2, 3, 4}}, "abcdFabcdFabcdFab"},
      {{{1}, {1}, {1}, {1}, {}}, "abcde"},
      {{{1, 2, 3}, {1, 2, 3, 4, 5}, {1, 2}, {1, 2, 3, 4}, {1, 2, 3, 4}}, "abcdeFabcdeFabc"},
      {{{1}, {1}, {1}, {1}, {1}, {}}, "abcdef"},
      {{{}, {1}, {1}, {1}, {1}, {1}}, "a"},
  };
  for (const Case& c : cases) {
    auto log = std::make_shared<std::string>();
    auto f = [log](auto...) {
      *log += 'F';
      return 0;
    };
    // Input i, labelled 'a' + i, logs its steps to the shared log.
    auto in = [&](std::size_t i) { return logged<Direct>(c.inputs[i], log, char('a' + i)); };
    // Case lists have two to six inputs; the default branch is the six-way zip.
    switch (c.inputs.size()) {
      case 2: (void)stepAll(zipN<true>(f, in(0), in(1)).sElems); break;
      case 3: (void)stepAll(zipN<true>(f, in(0), in(1), in(2)).sElems); break;
      case 4: (void)stepAll(zipN<true>(f, in(0), in(1), in(2), in(3)).sElems); break;
      case 5: (void)stepAll(zipN<true>(f, in(0), in(1), in(2), in(3), in(4)).sElems); break;
      default: (void)stepAll(zipN<true>(f, in(0), in(1), in(2), in(3), in(4), in(5)).sElems); break;
    }
    EXPECT_EQ(*log, c.steps);
  }
}

// Each arity reads its inputs' hints in a fixed order, pinned here letter by letter; zip3 reads b,
// c, then a.
TEST(BundleZips, HintsAreReadInTheOrderOfTheirArity) {
  auto log = std::make_shared<std::string>();
  // The inner bundle logs its steps and hint reads to a private string, so only noted's hint reads
  // reach log.
  auto in = [&](char label) { return logged({1}, std::make_shared<std::string>(), label, SZ::Unknown()); };
  auto noted = [&](char label) {
    auto b = in(label);
    // Rewraps the element stream under a hint that writes to the shared log.
    return B::fromStream<Vec>(b.sElems, NotedHint{log, label, SZ::Unknown()});
  };
  auto order = [&](const auto& zipped) {
    log->clear();
    (void)zipped.sSize();
    return *log;
  };
  EXPECT_EQ(order(B::zip(noted('a'), noted('b'))), "ab");
  EXPECT_EQ(order(B::zip3(noted('a'), noted('b'), noted('c'))), "bca");
  EXPECT_EQ(order(B::zip4(noted('a'), noted('b'), noted('c'), noted('d'))), "cdab");
  EXPECT_EQ(order(B::zip5(noted('a'), noted('b'), noted('c'), noted('d'), noted('e'))), "debca");
  EXPECT_EQ(order(B::zip6(noted('a'), noted('b'), noted('c'), noted('d'), noted('e'), noted('f'))), "efdbca");
  // Building a zip reads no hint.
  log->clear();
  auto z = B::zipWith6([](int, int, int, int, int, int) { return 0; }, noted('a'), noted('b'), noted('c'), noted('d'),
                       noted('e'), noted('f'));
  EXPECT_EQ(*log, "");
  EXPECT_EQ(stepAll(z.sElems).first.size(), 1u);
  EXPECT_EQ(*log, "") << "stepping reads no hint";
}

// From the cases: all Exact gives Exact of the least; any Max, or an Unknown beside a count, gives
// Max of the least known count; only all Unknown gives Unknown.
TEST(BundleZips, HintsAsData) {
  const SZ::Size U = SZ::Unknown();
  auto E = [](Int n) { return SZ::Exact(n); };
  auto M = [](Int n) { return SZ::Max(n); };
  struct Case {
    std::vector<SZ::Size> hints;
    SZ::Size expected;
  };
  const std::vector<Case> cases = {
      {{E(3), E(5)}, E(3)}, {{E(3), M(2)}, M(2)}, {{M(7), E(4)}, M(4)}, {{E(3), U}, M(3)}, {{U, M(9)}, M(9)}, {{U, U}, U},
      {{E(3), E(5), E(4)}, E(3)}, {{E(3), M(2), U}, M(2)}, {{E(4), E(4), M(10)}, M(4)}, {{U, E(3), U}, M(3)},
      {{U, U, M(9)}, M(9)}, {{U, U, U}, U},
      {{E(3), E(5), E(4), E(7)}, E(3)}, {{E(3), M(2), E(4), U}, M(2)}, {{E(4), E(4), E(4), M(10)}, M(4)},
      {{E(3), U, U, U}, M(3)}, {{U, U, U, M(9)}, M(9)}, {{U, U, U, U}, U},
      {{E(3), E(5), E(2), E(4), E(7)}, E(2)}, {{E(3), M(5), U, E(4), U}, M(3)}, {{U, U, U, U, M(9)}, M(9)},
      {{E(6), U, U, U, U}, M(6)}, {{U, U, U, U, U}, U},
      {{E(5), E(3), E(9), E(7), E(8), E(6)}, E(3)}, {{E(5), M(3), U, E(7), E(8), E(6)}, M(3)},
      {{E(5), U, E(9), U, E(8), U}, M(5)}, {{U, U, U, U, U, E(9)}, M(9)}, {{U, U, U, U, U, U}, U},
      {{E(7), E(0), E(-1), E(7), E(7), E(7)}, E(-1)},
  };
  for (const Case& c : cases) {
    // An empty bundle with hint i: only the hint matters here.
    auto in = [&](std::size_t i) { return streams::bundleOf<Vec>({}, c.hints[i]); };
    SZ::Size got;
    switch (c.hints.size()) {
      case 2: got = B::zip(in(0), in(1)).sSize(); break;
      case 3: got = B::zip3(in(0), in(1), in(2)).sSize(); break;
      case 4: got = B::zip4(in(0), in(1), in(2), in(3)).sSize(); break;
      case 5: got = B::zip5(in(0), in(1), in(2), in(3), in(4)).sSize(); break;
      default: got = B::zip6(in(0), in(1), in(2), in(3), in(4), in(5)).sSize(); break;
    }
    std::string shown;
    // The hints are printed alongside a failing comparison.
    for (const auto& h : c.hints) shown += SZ::show(h) + " ";
    EXPECT_EQ(got, c.expected) << shown;
  }
}

TEST(BundleZips, FailingHintsFailOnlyWhenRead) {
  auto failing = [](const char* which) {
    return [which]() -> SZ::Size { Platform::raise(which, Platform::CallStack()); };
  };
  auto ok = streams::bundleOf<Vec>({1, 2}, SZ::Exact(Int{2}));
  auto fa = B::fromStream<Vec>(ok.sElems, failing("first"));
  auto fc = B::fromStream<Vec>(ok.sElems, failing("third"));
  // The zip steps through both elements without reading any hint; reading it raises "third", since
  // zip3 reads input b then c before a.
  auto z = B::zip3(fa, ok, fc);
  EXPECT_EQ(stepAll(z.sElems).first.size(), 2u);
  EXPECT_EQ(chains::raisedBy([&] { (void)z.sSize(); }).message(), "third");
  // One known hint passes its own count on, unevaluated.
  auto boomCount = Lazy<Int>::defer([]() -> Int { Platform::raise("count", Platform::CallStack()); });
  auto unknown = streams::bundleOf<Vec>({1}, SZ::Unknown());
  auto z5 = B::zip5(streams::bundleOf<Vec>({1}, SZ::Exact(boomCount)), unknown, unknown, unknown, unknown);
  const SZ::Size h = z5.sSize();
  EXPECT_TRUE(h.isMax());
  EXPECT_THROW((void)h.bound().get(), Platform::Error);
  // Of several known counts, the least is taken reading them in input order,
  // whatever order the forms were examined in: the first failing count in
  // input order is the one raised.
  auto failingCount = [](const char* which) {
    auto n = Lazy<Int>::defer([which]() -> Int { Platform::raise(which, Platform::CallStack()); });
    return streams::bundleOf<Vec>({1}, SZ::Max(n));
  };
  auto known = streams::bundleOf<Vec>({1}, SZ::Exact(Int{1}));
  // The forms are examined in any order, but the least is taken in input order, so the failing
  // count of input 2 is forced before input 5's.
  const SZ::Size h6 = B::zip6(unknown, failingCount("second"), known, known, failingCount("fifth"), unknown).sSize();
  EXPECT_TRUE(h6.isMax());
  EXPECT_EQ(chains::raisedBy([&] { (void)h6.bound().get(); }).message(), "second");
  const SZ::Size h4 = B::zip4(failingCount("first"), known, failingCount("third"), known).sSize();
  EXPECT_EQ(chains::raisedBy([&] { (void)h4.bound().get(); }).message(), "first");
}

TEST(BundleZips, ElementsTuplesAndDeferredResults) {
  // An input whose Exact hint is its own length.
  auto in = [](std::vector<int> xs) { return streams::bundleOf<Vec>(xs, SZ::Exact(Int(xs.size()))); };
  // The longer input's fifth element is dropped: the zip stops with the shorter.
  auto pairs = stepAll(B::zip(in({1, 2}), in({3, 4, 5})).sElems).first;
  EXPECT_EQ(pairs, (std::vector<std::pair<int, int>>{{1, 3}, {2, 4}}));
  auto six = stepAll(B::zip6(in({1}), in({2}), in({3}), in({4}), in({5}), in({6})).sElems).first;
  EXPECT_EQ(six, (std::vector<std::tuple<int, int, int, int, int, int>>{{1, 2, 3, 4, 5, 6}}));
  auto five = stepAll(B::zipWith5M([](int a, int b, int c, int d, int e) { return std::vector<int>{a, b, c, d, e}; },
                                   in({1}), in({2}), in({3}), in({4}), in({5}))
                          .sElems)
                  .first;
  EXPECT_EQ(five, (std::vector<std::vector<int>>{{1, 2, 3, 4, 5}}));
  // Over deferred elements the plain form defers f: a failing f fails where
  // the element is used, and the zip still steps to its end.
  auto lazy = B::fromVector<Id>(recording::fromStd<Lazy<int>>({Lazy<int>::value(1), Lazy<int>::value(2)}));
  int calls = 0;
  // f is deferred: stepping calls it 0 times, the first get once, and the failing second get a
  // second time.
  auto z = B::zipWith3([&calls](int x, int, int) -> int {
    ++calls;
    if (x == 2) Platform::raise("pair", Platform::CallStack());
    return x;
  }, lazy, lazy, lazy);
  auto xs = stepAll(z.sElems).first;
  ASSERT_EQ(xs.size(), 2u);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(xs[0].get(), 1);
  EXPECT_THROW(xs[1].get(), Platform::Error);
  EXPECT_EQ(calls, 2);
  // A source array does not survive a zip.
  auto v = B::fromVector<Id>(recording::fromStd<int>({1, 2}));
  // The zip keeps no source array and chunks one element per pair.
  auto zv = B::zip(v, v);
  EXPECT_FALSE(sVector(zv).has_value());
  EXPECT_EQ(stepAll(sChunks(zv)).first.size(), 2u);
}

// zipWithM_ runs f per pair for its effect and returns Unit; {skip, 1} against {1, skip} logs
// "aabFa", and b's trailing skip is never stepped.
TEST(BundleZips, ZipWithMForEffects) {
  struct Case {
    Script a, b;
    std::string steps;
  };
  const std::vector<Case> cases = {
      {{}, {1, 2}, "a"},
      {{1, 2}, {}, "ab"},
      {{1, 2, 3}, {1, 2, 3, 4, 5}, "abFabFabFa"},
      {{1, 2, 3, 4, 5}, {1, 2, 3}, "abFabFabFab"},
      {{std::nullopt, 1}, {1, std::nullopt}, "aabFa"},
  };
  for (const Case& c : cases) {
    auto log = std::make_shared<std::string>();
    auto f = [log](int, int) {
      *log += 'F';
      return Platform::Unit{};
    };
    EXPECT_EQ((B::zipWithM_(f, logged<Direct>(c.a, log, 'a'), logged<Direct>(c.b, log, 'b'))), Platform::Unit{});
    EXPECT_EQ(*log, c.steps);
  }
}

namespace {

// The consumers' walk of a zip (the fold of its elements) over these
// scripts, each input's step logging its letter: the elements and the log.
template <std::size_t N, std::size_t... I>
std::pair<std::vector<std::array<int, N>>, std::string> foldedZip(const std::array<Script, N>& scripts,
                                                                  std::index_sequence<I...>) {
  // The zip's combining action logs F into the same log as the input steps.
  auto log = std::make_shared<std::string>();
  auto z = zipN<true>(
      [log](auto... x) {
        *log += 'F';
        return std::array<int, N>{x...};
      },
      logged<Direct>(scripts[I], log, char('a' + I))...);
  // foldl is the consumer whose walk must match the model.
  auto got = B::foldl(
      [](std::vector<std::array<int, N>> acc, const std::array<int, N>& x) {
        acc.push_back(x);
        return acc;
      },
      std::vector<std::array<int, N>>{}, z);
  return {got, *log};
}

// The same fold over arrays, each mapped by a function that logs its letter:
// the steps of an array log nothing, and its Done adds no letter.
template <std::size_t N, std::size_t... I>
std::string foldedArrays(const std::array<std::vector<int>, N>& arrays, std::index_sequence<I...>) {
  auto log = std::make_shared<std::string>();
  // Each input is an array mapped by a logging f, so a letter marks a produced element rather than
  // a step.
  auto in = [&](std::size_t i) {
    return B::map(
        [log, i](int x) {
          *log += char('a' + i);
          return x;
        },
        B::fromVector<Id>(recording::fromStd<int>(arrays[i])));
  };
  auto z = zipN<true>(
      [log](auto... x) {
        *log += 'F';
        return std::array<int, N>{x...};
      },
      in(I)...);
  (void)B::foldl([](int acc, const std::array<int, N>&) { return acc + 1; }, 0, z);
  return *log;
}

template <std::size_t N>
void checkWalkLaw() {
  std::array<Script, N> scripts;
  std::array<std::vector<int>, N> arrays;
  for (std::size_t i = 0; i < N; ++i) {
    // Array lengths 0 to 5, each element preceded by 0 to 2 skips, with 0 to 2 more after the
    // last.
    const auto length = static_cast<std::size_t>(*rc::gen::inRange(0, 6));
    const auto xs = *rc::gen::container<std::vector<int>>(length, rc::gen::arbitrary<int>());
    arrays[i] = xs;
    const auto skips = *rc::gen::container<std::vector<int>>(xs.size() + 1, rc::gen::inRange(0, 3));
    for (std::size_t j = 0; j <= xs.size(); ++j) {
      scripts[i].insert(scripts[i].end(), static_cast<std::size_t>(skips[j]), std::nullopt);
      if (j < xs.size()) scripts[i].push_back(xs[j]);
    }
  }
  const auto model = zipModel<N>(scripts);
  // The fold must log exactly the model's letters and F's and collect its elements.
  RC_ASSERT(foldedZip<N>(scripts, std::make_index_sequence<N>()) == model);
  std::array<Script, N> plain;
  for (std::size_t i = 0; i < N; ++i) plain[i].assign(arrays[i].begin(), arrays[i].end());
  auto expected = zipModel<N>(plain).second;
  // The model always ends with the letter of the input that answered Done, so pop_back is safe; an
  // array's Done runs no f, so it logs nothing.
  expected.pop_back();  // the letter of the input that ended
  RC_ASSERT(foldedArrays<N>(arrays, std::make_index_sequence<N>()) == expected);
}

}  // namespace

RC_GTEST_PROP(BundleZipLaws, ConsumersWalkTheInputsAsStepsDo, ()) {
  checkWalkLaw<2>();
  checkWalkLaw<3>();
  checkWalkLaw<4>();
  checkWalkLaw<5>();
  checkWalkLaw<6>();
}

TEST(BundleZips, ZipWithMForEffectsStopsAtTheFirstFailure) {
  using Platform::Maybe;
  // Input a's and b's scripts; the step (of input `fails`, counted from 0)
  // that fails, or the position whose action fails; what ran.
  struct Case {
    Script a, b;
    // Which action fails: input a's step, input b's step, or the combining action.
    char fails;  // 'a', 'b' or 'F'
    // The step index of the failing input, or the count of F calls before the failing one.
    std::size_t at;
    std::string steps;
    bool failed;
  };
  const std::vector<Case> cases = {
      {{1, 2, 3}, {1, 2, 3}, 'a', 0, "a", true},
      {{1, 2, 3}, {1, 2, 3}, 'b', 1, "abFab", true},
      {{1, 2, 3}, {1, 2, 3}, 'F', 1, "abFabF", true},
      {{1, std::nullopt, 2}, {1, 2}, 'a', 1, "abFa", true},
      // A failure past the shorter input's end never runs.
      {{1, 2}, {1, 2, 3}, 'b', 2, "abFabFa", false},
  };
  for (const Case& c : cases) {
    auto log = std::make_shared<std::string>();
    auto in = [&](const Script& script, char label) {
      // The script is copied into shared storage that the step lambda captures by value.
      auto data = std::make_shared<const Script>(script);
      const bool failing = c.fails == label;
      auto st = Data::Stream::Monadic::makeStream<Maybe>(
          [=, at = c.at](std::size_t i) -> std::optional<Data::Stream::Monadic::Step<int, std::size_t>> {
            using Out = Data::Stream::Monadic::Step<int, std::size_t>;
            *log += label;
            // The failure is checked before the end, so the failing step answers nothing even
            // where the script would have skipped.
            if (failing && i == at) return std::nullopt;
            if (i >= data->size()) return Out::done();
            if (!(*data)[i]) return Out::skip(i + 1);
            return Out::yield(*(*data)[i], i + 1);
          },
          std::size_t{0});
      return B::fromStream<Vec>(st, SZ::Unknown());
    };
    std::size_t position = 0;
    auto f = [&](int, int) -> std::optional<Platform::Unit> {
      *log += 'F';
      // position counts F calls; the post-increment compares the count before this call.
      if (c.fails == 'F' && position++ == c.at) return std::nullopt;
      return Platform::Unit{};
    };
    // Empty if any step or action failed; nothing runs after the first failure.
    const std::optional<Platform::Unit> got = B::zipWithM_(f, in(c.a, 'a'), in(c.b, 'b'));
    EXPECT_EQ(got.has_value(), !c.failed) << c.steps;
    EXPECT_EQ(*log, c.steps);
  }
}

}  // namespace bundle_zip_test
