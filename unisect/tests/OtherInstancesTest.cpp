// The instances for zip lists, non-empty lists, sequences and trees.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <Data/Unisect.hpp>

#include "Heap.hpp"
#include "Support.hpp"

namespace other_instances_test {

using namespace unisecttest;
namespace U = Data::Unisect;
using Data::Tree::Node;

// ---------------------------------------------------------------------------
// Zip lists.

TEST(ZipListInstance, AlignsLikeLists) {
  // The shorter ZipList is padded: position 0 pairs 1 with 10, and position 1 has only 2.
  auto r = U::align(ZipList{List<int>{1, 2}}, ZipList{List<int>{10}});
  EXPECT_EQ(Platform::toVector(r.getZipList), (std::vector<TI>{TI(1, 10), This(2)}));
  EXPECT_TRUE((U::nil<ZipListK, int>().getZipList.null()));
  // An empty first list makes both positions That, and the lambda maps each to 0.
  auto w = U::alignWith([](const TI& t) { return t.hasHere() ? t.here() : 0; }, ZipList{List<int>{}},
                        ZipList{List<int>{5, 6}});
  EXPECT_EQ(Platform::toVector(w.getZipList), (std::vector<int>{0, 0}));
}

TEST(ZipListInstance, ZipExaminesTheFirstListFirst) {
  // log is the expected record of which cells a single null() call examines.
  struct Case {
    std::vector<int> xs, ys;
    std::vector<std::string> log;
  };
  // An empty first list ends the zip after x0, so y is never examined. A non-empty one makes
  // null() examine x0 and then y0.
  for (const Case& c : {Case{{}, {1}, {"x0"}}, Case{{1}, {}, {"x0", "y0"}}, Case{{1}, {2}, {"x0", "y0"}}}) {
    std::vector<std::string> log;
    auto z = U::zip(ZipList{traced(log, "x", c.xs)}, ZipList{traced(log, "y", c.ys)});
    // Building the zip examines nothing; only the null() call below examines cells.
    EXPECT_TRUE(log.empty());
    (void)z.getZipList.null();
    EXPECT_EQ(log, c.log);
  }
  // naturals() is read only as far as the two-element second list allows.
  auto z = U::zip(ZipList{naturals()}, ZipList{List<char>{'a', 'b'}});
  EXPECT_EQ(Platform::toVector(z.getZipList), (std::vector<std::pair<Int, char>>{{0, 'a'}, {1, 'b'}}));
}

TEST(ZipListInstance, UnzipReturnsWithoutExaminingTheInput) {
  std::vector<std::string> log;
  auto [as, bs] = U::unzip(ZipList{traced(log, "p", std::vector<std::pair<int, char>>{{1, 'a'}, {2, 'b'}})});
  // Nothing is examined until a half is read.
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(Platform::toVector(bs.getZipList), (std::vector<char>{'a', 'b'}));
  EXPECT_EQ(Platform::toVector(as.getZipList), (std::vector<int>{1, 2}));
  // Two pairs give three entries, p0 to p2. Each appears once even though both halves were read,
  // so the halves examine the input cells together.
  EXPECT_EQ(log, (std::vector<std::string>{"p0", "p1", "p2"}));

  // The list's unzip examines the first cell before it returns.
  std::vector<std::string> listLog;
  (void)U::unzip(traced(listLog, "p", std::vector<std::pair<int, char>>{{1, 'a'}}));
  // The list's unzip, unlike the ZipList's, examines p0 before returning.
  EXPECT_EQ(listLog, (std::vector<std::string>{"p0"}));
}

TEST(ZipListInstance, IndexedAndRepeat) {
  // Position 0: 0+1*3=3; position 1: 1+2*4=9. The 5 is dropped.
  auto z = U::izipWith([](Int i, int x, int y) { return i + x * y; }, ZipList{List<int>{1, 2}},
                       ZipList{List<int>{3, 4, 5}});
  EXPECT_EQ(Platform::toVector(z.getZipList), (std::vector<Int>{3, 9}));
  // Position 0 has both sides, giving 0*10+1=1; position 1 is That, giving 1*10+0=10.
  auto a = U::ialignWith([](Int i, const TI& t) { return i * 10 + (t.isThese() ? 1 : 0); }, ZipList{List<int>{1}},
                         ZipList{List<int>{1, 2}});
  EXPECT_EQ(Platform::toVector(a.getZipList), (std::vector<Int>{1, 10}));
  // Element i is -i; firstN takes a prefix of the unbounded result.
  EXPECT_EQ(firstN(3, U::irepeat<ZipListK>([](Int i) { return -i; }).getZipList), (std::vector<Int>{0, -1, -2}));
  EXPECT_EQ(firstN(2, U::repeat<ZipListK>(4).getZipList), (std::vector<int>{4, 4}));
}

// ---------------------------------------------------------------------------
// Non-empty lists.

TEST(NonEmptyInstance, AlignsHeadsThenTails) {
  // Head is aligned with head and tail with tail, as lists, so the extra 2 becomes This.
  auto r = U::align(NonEmpty{1, List<int>{2}}, NonEmpty{10, List<int>{}});
  EXPECT_EQ(r, (NonEmpty<TI>{TI(1, 10), List<TI>{This(2)}}));
  // The heads give 1+10=11; the tail position has only 20 (That), which maps to -1.
  auto w = U::alignWith([](const TI& t) { return t.isThese() ? t.here() + t.there() : -1; }, NonEmpty{1, List<int>{}},
                        NonEmpty{10, List<int>{20}});
  EXPECT_EQ(w, (NonEmpty<int>{11, List<int>{-1}}));
}

// All elements of a (3) and b (2) throw when forced. Building w, i and z must not force them, and
// the lambdas take Lazy arguments they never read.
TEST(NonEmptyInstance, BuildsResultsWithoutExaminingTheInputs) {
  NonEmpty<int> a{boom(), booms(2)};
  NonEmpty<int> b{boom(), booms(1)};
  int calls = 0;
  auto w = U::alignWith(
      [&calls](const Lazy<TI>&) {
        ++calls;
        return 0;
      },
      a, b);
  auto i = U::ialignWith([](Int n, const Lazy<TI>&) { return n; }, a, b);
  auto z = U::izipWith([](Int n, const Lazy<int>&, const Lazy<int>&) { return n; }, a, b);
  // calls stays 0 until w's values are read, then counts one call for each of the 3 aligned
  // positions.
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(w.head.get(), 0);
  EXPECT_EQ(Platform::toVector(w.tail), (std::vector<int>{0, 0}));
  EXPECT_EQ(calls, 3);
  // ialignWith covers 3 positions and izipWith stops at b's 2, yielding only the indices.
  EXPECT_EQ(i, (NonEmpty<Int>{0, List<Int>{1, 2}}));
  EXPECT_EQ(z, (NonEmpty<Int>{0, List<Int>{1}}));
}

TEST(NonEmptyInstance, IzipWithCountsFromTheHead) {
  // Index 0 is the head: "0ax", then "1by", "2cz"; 'w' has no partner and is dropped.
  auto z = U::izipWith([](Int n, char x, char y) { return std::to_string(n) + x + y; },
                       NonEmpty{'a', List<char>{'b', 'c'}}, NonEmpty{'x', List<char>{'y', 'z', 'w'}});
  EXPECT_EQ(z, (NonEmpty<std::string>{"0ax", List<std::string>{"1by", "2cz"}}));
}

TEST(NonEmptyInstance, ZipRepeatAndIrepeat) {
  EXPECT_EQ(U::zip(NonEmpty{1, List<int>{2, 3}}, NonEmpty{'a', List<char>{'b'}}),
            (NonEmpty<std::pair<int, char>>{{1, 'a'}, List<std::pair<int, char>>{{2, 'b'}}}));
  // The head is 5 and the tail never ends, so only a prefix is read.
  auto r = U::repeat<NonEmptyK>(5);
  EXPECT_EQ(r.head.get(), 5);
  EXPECT_EQ(firstN(3, r.tail), (std::vector<int>{5, 5, 5}));
  std::vector<Int> calls;
  auto ir = U::irepeat<NonEmptyK>([&calls](Int n) {
    calls.push_back(n);
    return n * 3;
  });
  // irepeat computes nothing up front. The recorded order 1, 2, 3, 0 shows each index is computed
  // when read, with the head as index 0.
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(firstN(3, ir.tail), (std::vector<Int>{3, 6, 9}));
  EXPECT_EQ(ir.head.get(), 0);
  EXPECT_EQ(calls, (std::vector<Int>{1, 2, 3, 0}));
}

TEST(NonEmptyInstance, UnzipSharesOneApplicationPerElement) {
  int calls = 0;
  NonEmpty<int> ne{1, List<int>{2, 3}};
  auto [as, bs] = U::unzipWith(
      [&calls](int x) {
        ++calls;
        return std::pair<int, std::string>(x, std::string(static_cast<std::size_t>(x), '*'));
      },
      ne);
  // 0 calls before reading and 3 after both halves are read: one call per element, seen by both
  // halves.
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(as, ne);
  EXPECT_EQ(bs, (NonEmpty<std::string>{"*", List<std::string>{"**", "***"}}));
  EXPECT_EQ(calls, 3);

  auto [ps, qs] = U::unzip(NonEmpty<std::pair<int, char>>{{1, 'a'}, List<std::pair<int, char>>{{2, 'b'}}});
  EXPECT_EQ(ps, (NonEmpty<int>{1, List<int>{2}}));
  EXPECT_EQ(qs, (NonEmpty<char>{'a', List<char>{'b'}}));
  // Nothing is examined until a part is used.
  auto [fs, ss] = U::unzip(NonEmpty<std::pair<int, int>>{boom<std::pair<int, int>>(), List<std::pair<int, int>>{}});
  // The tail is empty, so null() succeeds without forcing the head pair. ss.head.get() forces it
  // and throws.
  EXPECT_TRUE(fs.tail.null());
  EXPECT_THROW((void)ss.head.get(), std::runtime_error);
}

// ---------------------------------------------------------------------------
// Sequences.

TEST(SeqInstance, AlignsByLengths) {
  struct Case {
    Seq<int> xs, ys;
    std::vector<TI> expected;
  };
  // Cases cover a longer second side, a longer first side, both empty, equal lengths and an empty
  // first side.
  std::vector<Case> cases = {
      {{1, 2}, {10, 20, 30}, {TI(1, 10), TI(2, 20), That(30)}},
      {{1, 2, 3}, {10}, {TI(1, 10), This(2), This(3)}},
      {{}, {}, {}},
      {{1}, {2}, {TI(1, 2)}},
      {{}, {5}, {That(5)}},
  };
  for (const Case& c : cases) {
    auto r = U::align(c.xs, c.ys);
    EXPECT_EQ(std::vector<TI>(r.begin(), r.end()), c.expected);
    int calls = 0;
    // alignWith calls nothing while building the sequence; each index() read makes exactly one
    // call, so calls ends equal to the length.
    auto w = U::alignWith(
        [&calls](const TI& t) {
          ++calls;
          return t.isThese() ? 2 : 1;
        },
        c.xs, c.ys);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(w.length(), static_cast<Int>(c.expected.size()));
    for (Int i = 0; i < w.length(); ++i) EXPECT_EQ(w.index(i), c.expected[static_cast<std::size_t>(i)].isThese() ? 2 : 1);
    EXPECT_EQ(calls, static_cast<int>(c.expected.size()));
  }
  EXPECT_TRUE((U::nil<SeqK, int>().null()));
}

TEST(SeqInstance, ZipUnzipAndIndexed) {
  Seq<int> xs{1, 2, 3};
  Seq<char> ys{'a', 'b'};
  EXPECT_EQ(U::zip(xs, ys), (Seq<std::pair<int, char>>{{1, 'a'}, {2, 'b'}}));
  auto [as, bs] = U::unzip(Seq<std::pair<int, char>>{{1, 'a'}, {2, 'b'}});
  EXPECT_EQ(as, (Seq<int>{1, 2}));
  EXPECT_EQ(bs, (Seq<char>{'a', 'b'}));
  using T = These<int, char>;
  // Indices 0 and 1 have both sides; index 2 has only xs, so isThese is false there.
  auto i = U::ialignWith([](Int n, const T& t) { return std::pair<Int, bool>(n, t.isThese()); }, xs, ys);
  EXPECT_EQ(i, (Seq<std::pair<Int, bool>>{{0, true}, {1, true}, {2, false}}));
  auto z = U::izipWith([](Int n, int x, char y) { return std::to_string(n) + std::to_string(x) + y; }, xs, ys);
  EXPECT_EQ(z, (Seq<std::string>{"01a", "12b"}));
  // The result length is min(2,1)=1, and the throwing elements are never forced because the lambda
  // ignores them.
  auto ignoring = U::izipWith([](Int n, const Lazy<int>&, const Lazy<int>&) { return n; },
                              Seq<int>::fromLazies({boom(), boom()}), Seq<int>::fromLazies({boom()}));
  EXPECT_EQ(ignoring, (Seq<Int>{0}));
}

// ---------------------------------------------------------------------------
// Trees.

TEST(TreeInstance, AlignsRootsThenChildrenByPlace) {
  // Children are aligned by position; the first tree's extra child 2 becomes a This subtree.
  auto r = U::align(Node(1, {Node(2, {})}), Node(10, {}));
  EXPECT_EQ(r, Node(TI(1, 10), {Node(TI(This(2)), {})}));
  // Worked: child 0 is (2,20) with 3 left as This, child 1 is (4,40), and child 2 exists only in
  // the second tree, so 50 and its child 60 are both That.
  auto s = U::align(Node(1, {Node(2, {Node(3, {})}), Node(4, {})}), Node(10, {Node(20, {}), Node(40, {}), Node(50, {Node(60, {})})}));
  EXPECT_EQ(s, Node(TI(1, 10), {Node(TI(2, 20), {Node(TI(This(3)), {})}), Node(TI(4, 40), {}),
                                Node(TI(That(50)), {Node(TI(That(60)), {})})}));
  // Root and first child are These (0); the second child exists only in the second tree (That, 2).
  auto w = U::alignWith([](const TI& t) { return t.isThese() ? 0 : t.isThis() ? 1 : 2; }, Node(1, {Node(2, {})}),
                        Node(10, {Node(20, {}), Node(30, {})}));
  EXPECT_EQ(w, Node(0, {Node(0, {}), Node(2, {})}));
}

// Two children at one place that both fail when examined: the first tree's
// is examined first.
TEST(TreeInstance, AlignExaminesTheFirstSubtreeFirst) {
  // Each tree's only child throws its own text when forced. "left" shows the first tree's child is
  // forced before the second's.
  auto failingChild = [](const char* what) {
    return List<Tree<int>>::cons(Lazy<Tree<int>>::defer([what]() -> Tree<int> { throw std::runtime_error(what); }), {});
  };
  const auto r = U::align(Tree<int>(1, failingChild("left")), Tree<int>(10, failingChild("right")));
  EXPECT_EQ(raisedText([&] { (void)r.subForest.head(); }), "left");
}

TEST(TreeInstance, ZipWithDropsOneSidedChildrenAtEveryLevel) {
  // At each level only positions in both trees survive: children 4 and 5 have no partner and are
  // dropped.
  auto z = U::zipWith([](int x, int y) { return x + y; }, Node(1, {Node(2, {Node(3, {}), Node(4, {})}), Node(5, {})}),
                      Node(10, {Node(20, {Node(30, {})})}));
  EXPECT_EQ(z, Node(11, {Node(22, {Node(33, {})})}));
  // The first tree has no children, so the zip has none and 'b' is dropped.
  EXPECT_EQ(U::zip(Node(1, {}), Node('a', {Node('b', {})})), Node(std::pair<int, char>(1, 'a'), {}));
}

TEST(TreeInstance, ZipWithExaminesTheFirstChildListFirst) {
  std::vector<std::string> log;
  // Each child list logs when it is first forced.
  auto z = U::zipWith([](int x, int y) { return x + y; }, Tree<int>(1, List<Tree<int>>::lazily([&log] {
                                                           log.push_back("s");
                                                           return List<Tree<int>>();
                                                         })),
                      Tree<int>(2, List<Tree<int>>::lazily([&log] {
                        log.push_back("t");
                        return List<Tree<int>>{Node(3, {})};
                      })));
  // Reading the root forces neither child list.
  EXPECT_EQ(z.rootLabel.get(), 3);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(z.subForest.null());
  // null() forces only s; since the first child list is empty, t's list is never examined.
  EXPECT_EQ(log, (std::vector<std::string>{"s"}));
}

TEST(TreeInstance, RepeatIsTheWholeTreeAtEveryChild) {
  Tree<int> t = U::repeat<TreeK>(7);
  EXPECT_EQ(t.rootLabel.get(), 7);
  // Three levels down, a few children across.
  Tree<int> cur = t;
  // Goes three levels down through the second child, checking the first four children at each
  // level.
  for (int level = 0; level < 3; ++level) {
    List<Tree<int>> cs = cur.subForest;
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(cs.head().rootLabel.get(), 7);
      cs = cs.tail();
    }
    cur = cur.subForest.tail().head();
  }
  // Zipping with a finite tree keeps the finite shape.
  auto z = U::zip(Node(1, {Node(2, {}), Node(3, {Node(4, {})})}), t);
  // Every node of the finite tree is paired with 7, and the zip ends where the finite tree does.
  EXPECT_EQ(z, Node(std::pair<int, int>(1, 7), {Node(std::pair<int, int>(2, 7), {}),
                                                Node(std::pair<int, int>(3, 7), {Node(std::pair<int, int>(4, 7), {})})}));
  // Walking across the children costs nothing.
  std::size_t before = heap::liveHeapBytes();
  List<Tree<int>> cs = t.subForest;
  // Stepping through 100000 children must raise live heap use by less than 4096 bytes.
  for (int i = 0; i < 100000; ++i) cs = cs.tail();
  EXPECT_LT(heap::liveHeapBytes(), before + 4096);
}

TEST(TreeInstance, UnzipSplitsEveryLabel) {
  using P = std::pair<int, char>;
  // Every pair label is split, and both results keep the input's shape.
  auto [as, bs] = U::unzip(Node(P(1, 'a'), {Node(P(2, 'b'), {}), Node(P(3, 'c'), {Node(P(4, 'd'), {})})}));
  EXPECT_EQ(as, Node(1, {Node(2, {}), Node(3, {Node(4, {})})}));
  EXPECT_EQ(bs, Node('a', {Node('b', {}), Node('c', {Node('d', {})})}));

  int calls = 0;
  auto [xs, ys] = U::unzipWith(
      [&calls](int x) {
        ++calls;
        return std::pair<int, int>(x, x * x);
      },
      Node(2, {Node(3, {})}));
  // Nothing is called before reading; 2 calls after reading both trees of two nodes means one call
  // per node, seen by both halves.
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(ys, Node(4, {Node(9, {})}));
  EXPECT_EQ(xs, Node(2, {Node(3, {})}));
  EXPECT_EQ(calls, 2);
}

TEST(TreeInstance, AlignNeverExaminesLabels) {
  // Every label throws when forced, yet align builds These and This tags from the structure alone.
  // Only reading here() forces a label and throws.
  Tree<int> s(boom(), List<Tree<int>>{Tree<int>(boom(), {})});
  Tree<int> t(boom(), {});
  auto r = U::align(s, t);
  EXPECT_TRUE(r.rootLabel.get().isThese());
  EXPECT_TRUE(r.subForest.head().rootLabel.get().isThis());
  EXPECT_THROW((void)r.rootLabel.get().here(), std::runtime_error);
}

}  // namespace other_instances_test
