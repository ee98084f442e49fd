#include <Data/Vector/Generic/Mutable.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <Data/Vector/Fusion/Bundle/Monadic.hpp>
#include <Platform/Error.hpp>

#include "Chains.hpp"
#include "Recording.hpp"
#include "Streams.hpp"

namespace mutable_stream_test {

namespace B = Data::Vector::Fusion::Bundle::Monadic;
namespace SZ = Data::Vector::Fusion::Bundle::Size;
namespace M = Data::Vector::Generic::Mutable;
using Platform::Int;
using Vec = recording::Vec<int>;
using MVec = recording::MVec<int>;

using chains::Entry;
using chains::entriesOf;
using chains::raisedBy;

using recording::argsOf;

namespace {

using Args = std::vector<std::vector<Int>>;
using Script = std::vector<std::optional<int>>;


// Steps st once per call, noting "step" in the log, and gives what it yielded.
template <class St>
std::vector<std::optional<int>> stepAll(const St& st) {
  std::vector<std::optional<int>> out;
  auto s = st.start;
  for (;;) {
    recording::log().push_back({"step", {}});
    auto r = st.step(s);
    if (r.isDone()) break;
    out.push_back(r.isYield() ? std::optional<int>(r.elem()) : std::nullopt);
    s = r.state();
  }
  return out;
}

// The stream transformers of the tests: keep the even elements; add one.
auto keepEven = [](auto s) {
  return B::filter([](int x) { return x % 2 == 0; }, B::fromStream<Vec>(s, SZ::Unknown())).sElems;
};
auto addOne = [](auto s) { return B::map([](int x) { return x + 1; }, B::fromStream<Vec>(s, SZ::Unknown())).sElems; };

}  // namespace

TEST(MutableStream, ArraysReadOutFromEitherEndAsTheyAreStepped) {
  const MVec v = recording::mfromStd<int>({1, 2, 3});
  recording::clearLog();
  const auto forward = M::mstream(v);
  const auto backward = M::mstreamR(v);
  EXPECT_TRUE(recording::callsOf("basicUnsafeRead").empty()) << "making a stream reads nothing";
  EXPECT_EQ(stepAll(forward), (Script{1, 2, 3}));
  EXPECT_EQ(stepAll(backward), (Script{3, 2, 1}));
  EXPECT_EQ(argsOf("basicUnsafeRead"), (Args{{0}, {1}, {2}, {2}, {1}, {0}}));

  // A write between two steps is seen by the later step.
  auto s = forward.start;
  s = forward.step(s).state();
  M::write(Platform::CallStack(), v, 1, 20);
  EXPECT_EQ(forward.step(s).elem(), 20);

  const MVec empty = recording::mfromStd<int>({});
  recording::clearLog();
  EXPECT_TRUE(stepAll(M::mstream(empty)).empty());
  EXPECT_TRUE(stepAll(M::mstreamR(empty)).empty());
  EXPECT_TRUE(recording::callsOf("basicUnsafeRead").empty());
}

TEST(MutableStream, FillsWriteFromEitherEndAndGiveTheSliceWritten) {
  struct Case {
    const char* name;
    bool fromBack;
    Script script;
    Args writes;
    Int offset;
    std::vector<int> slice, array;
  };
  const std::vector<Case> cases = {
      {"fill x y", false, {7, std::nullopt, 8}, {{0}, {1}}, 0, {7, 8}, {7, 8, 3, 4, 5}},
      {"fillR x y", true, {7, std::nullopt, 8}, {{4}, {3}}, 3, {8, 7}, {1, 2, 3, 8, 7}},
      {"fill, empty", false, {std::nullopt}, {}, 0, {}, {1, 2, 3, 4, 5}},
      {"fillR, empty", true, {}, {}, 5, {}, {1, 2, 3, 4, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const MVec v = recording::mfromStd<int>({1, 2, 3, 4, 5});
    const auto s = streams::scripted<Platform::Direct>(c.script);
    recording::clearLog();
    const MVec out = c.fromBack ? M::fillR(v, s) : M::fill(v, s);
    EXPECT_EQ(argsOf("basicUnsafeWrite"), c.writes);
    EXPECT_EQ(out.store, v.store);
    EXPECT_EQ(out.offset, c.offset);
    EXPECT_EQ(recording::toStd(out), c.slice);
    EXPECT_EQ(recording::toStd(v), c.array);
  }
}

TEST(MutableStream, AStreamLongerThanTheArrayRaisesBeforeWritingPastIt) {
  for (const bool fromBack : {false, true}) {
    const MVec v = recording::mfromStd<int>({1, 2});
    const auto s = streams::scripted<Platform::Direct>({7, 8, 9});
    recording::clearLog();
    const auto e = raisedBy([&] { (void)(fromBack ? M::fillR(v, s) : M::fill(v, s)); });
    EXPECT_EQ(e.message(), std::string("*** Internal error in package arraycore ***\n"
                                       "*** Please submit a bug report at "
                                       "https://github.com/arraycore-suite/arraycore/issues\n"
                                       "Data.Vector.Generic.Mutable.") +
                               (fromBack ? "fillR" : "fill") +
                               ": the stream yields more elements than the array's length of 2\n");
    EXPECT_EQ(entriesOf(e.callStack()),
              (std::vector<Entry>{chains::arraycoreSite("error", "Data.Vector.Internal.Check", 89, 5, 89, 12),
                                  chains::arraycoreSite("internalError", "Data.Vector.Generic.Mutable", 1207, 21,
                                                        1207, 34)}));
    EXPECT_EQ(argsOf("basicUnsafeWrite").size(), 2u);
  }
}

TEST(MutableStream, TransformsWorkInPlaceFromEitherEnd) {
  struct Case {
    const char* name;
    std::vector<int> before;
    std::function<MVec(const MVec&)> run;
    Int offset;
    std::vector<int> result, after;
  };
  const std::vector<Case> cases = {
      {"transform, evens", {1, 2, 3, 4}, [](const MVec& v) { return M::transform(keepEven, v); }, 0, {2, 4},
       {2, 4, 3, 4}},
      {"transformR, evens", {1, 2, 3, 4}, [](const MVec& v) { return M::transformR(keepEven, v); }, 2, {2, 4},
       {1, 2, 2, 4}},
      {"transform, map", {1, 2, 3}, [](const MVec& v) { return M::transform(addOne, v); }, 0, {2, 3, 4}, {2, 3, 4}},
      {"transformR, map", {1, 2, 3}, [](const MVec& v) { return M::transformR(addOne, v); }, 0, {2, 3, 4},
       {2, 3, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const MVec v = recording::mfromStd<int>(c.before);
    recording::clearLog();
    const MVec out = c.run(v);
    EXPECT_EQ(recording::callsOf("basicLength").size(), 1u) << "the length is read once";
    EXPECT_TRUE(recording::callsOf("basicUnsafeNew").empty());
    EXPECT_EQ(out.store, v.store);
    EXPECT_EQ(out.offset, c.offset);
    EXPECT_EQ(recording::toStd(out), c.result);
    EXPECT_EQ(recording::toStd(v), c.after);
  }
}

RC_GTEST_PROP(MutableStream, FillingAnArrayWithItsOwnStreamChangesNothing, (const std::vector<int>& xs)) {
  const MVec v = recording::mfromStd<int>(xs);
  const MVec whole = M::fill(v, M::mstream(v));
  const MVec wholeR = M::fillR(v, M::mstreamR(v));
  RC_ASSERT(recording::toStd(v) == xs);
  RC_ASSERT(whole.length == static_cast<Int>(xs.size()));
  RC_ASSERT(wholeR.offset == 0 && wholeR.length == static_cast<Int>(xs.size()));
}

}  // namespace mutable_stream_test
