// Dropping many handles at once: the cells of a run that die together leave
// it together, and a cell with something left to destroy (a predecessor
// link, an error, a closure still wanted) goes the general way even when its
// neighbours in the run did not.
#include <Platform/Lazy.hpp>

#include <gtest/gtest.h>

#include <Data/Primitive/Array.hpp>
#include <Platform/Int.hpp>

#include "Heap.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace run_drops_test {

namespace {

using Platform::Int;
using Platform::Lazy;

// Counts the live copies of itself.
struct Counted {
  int* live;
  explicit Counted(int* l) : live(l) { ++*live; }
  Counted(const Counted& o) : live(o.live) { ++*live; }
  Counted& operator=(const Counted&) = delete;
  ~Counted() { --*live; }
};

// One closure type for every cell of the runs below (so they share runs):
// trivially destructible, gives n, or throws a Counted for a negative n.
struct Step {
  int* live;
  Int n;
  Int operator()() const {
    if (n < 0) throw Counted(live);
    return n;
  }
};

// What becomes of a cell before the drop.
enum class Fate { Pending, PendingAfterPred, Evaluated, Failed, KeptElsewhere };
constexpr Fate kFates[] = {Fate::Pending, Fate::PendingAfterPred, Fate::Evaluated, Fate::Failed,
                           Fate::KeptElsewhere};

TEST(RunDrops, OnlyCellsThatHoldNothingLeaveTheirRunTogether) {
  // Cells of one type over three runs, their fates in turn, so that every
  // run holds plain cells next to cells with a predecessor, an error or
  // another holder. Dropped first to last, last to first, and alternating
  // between the ends (so between runs): every predecessor and error goes,
  // the kept cells stay usable, and the runs go with their last cell.
  enum Order { Forward, Backward, Alternating };
  for (const Order order : {Forward, Backward, Alternating}) {
    SCOPED_TRACE(order);
    const std::size_t before = heap::liveHeapBytes();
    int live = 0;
    constexpr int n = 260;
    std::vector<Lazy<Int>> cells;
    std::vector<Lazy<Int>> kept;
    {
      Platform::CellBatch batch(n);
      for (int i = 0; i < n; ++i) {
        const Fate fate = kFates[i % 5];
        const Int v = fate == Fate::Failed ? -1 : i;
        if (fate == Fate::PendingAfterPred) {
          const Lazy<Int> pred = Lazy<Int>::defer([c = Counted(&live)] { return Int{0}; });
          cells.push_back(Lazy<Int>::deferAfterIn(&batch, pred, Step{&live, v}));
        } else {
          cells.push_back(Lazy<Int>::deferIn(&batch, Step{&live, v}));
        }
        if (fate == Fate::Evaluated) {
          EXPECT_EQ(cells.back().get(), i);
        }
        if (fate == Fate::Failed) {
          EXPECT_THROW(cells.back().get(), Counted);
        }
        if (fate == Fate::KeptElsewhere) kept.push_back(cells.back());
      }
    }
    // The predecessors and the errors.
    EXPECT_EQ(live, 2 * (n / 5));
    {
      Platform::detail::RunDrops drops;
      for (int k = 0; k < n; ++k) {
        const int i = order == Forward    ? k
                      : order == Backward ? n - 1 - k
                      : k % 2 == 0        ? k / 2
                                          : n - 1 - k / 2;
        cells[static_cast<std::size_t>(i)].dropInto(drops);
      }
    }
    EXPECT_EQ(live, 0) << "a predecessor or an error outlived its cell";
    for (std::size_t k = 0; k < kept.size(); ++k) EXPECT_EQ(kept[k].get(), static_cast<Int>(5 * k + 4));
    std::vector<Lazy<Int>>().swap(cells);
    std::vector<Lazy<Int>>().swap(kept);
    EXPECT_LE(heap::liveHeapBytes(), before + 4096) << "a run outlived its cells";
  }
}

TEST(RunDrops, AnArrayDropReleasesEveryCellWhateverItsNeighbours) {
  // Groups of sixteen slots: cells throughout, values held in their
  // handles throughout, and the two mixed (a cell last in a group of
  // values, a value last in a group of cells, cells and values in turn),
  // with a tail shorter than a group. Each cell holds a counted closure
  // (pending) or a counted string (evaluated).
  struct Layout {
    const char* name;
    bool (*cellAt)(int i);
  };
  const Layout layouts[] = {
      {"all cells", [](int) { return true; }},
      {"no cells", [](int) { return false; }},
      {"a cell last in each group", [](int i) { return i % 16 == 15; }},
      {"a cell first in each group", [](int i) { return i % 16 == 0; }},
      {"all but the last of each group", [](int i) { return i % 16 != 15; }},
      {"cells and values in turn", [](int i) { return i % 2 == 0; }},
      {"groups of cells and of values in turn", [](int i) { return (i / 16) % 2 == 0; }},
  };
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.name);
    int live = 0;
    constexpr int n = 16 * 7 + 5;
    {
      auto m = Data::Primitive::MutableArray<std::string>::newArray(n);
      for (int i = 0; i < n; ++i) {
        Lazy<std::string>& slot = m.data()[i];
        if (!layout.cellAt(i)) continue;
        slot = Lazy<std::string>::defer([c = Counted(&live), i] { return std::to_string(i); });
        if (i % 3 == 0) {
          EXPECT_EQ(slot.get(), std::to_string(i));
        }
      }
      const int cells = [&] {
        int k = 0;
        for (int i = 0; i < n; ++i) k += layout.cellAt(i) && i % 3 != 0;
        return k;
      }();
      EXPECT_EQ(live, cells);
    }
    EXPECT_EQ(live, 0) << "a cell of the array was not released";
  }
}

TEST(RunDrops, AnArrayDropReleasesCellsHeldInRunsAndOutside) {
  // Run cells (some shared with another holder), cells of their own and
  // values in one array, dropped as a block: the shared cells stay usable
  // and the rest of their runs goes.
  const std::size_t before = heap::liveHeapBytes();
  int live = 0;
  constexpr int n = 300;
  std::vector<Lazy<Int>> kept;
  {
    auto m = Data::Primitive::MutableArray<Int>::newArray(n);
    Platform::CellBatch batch(n);
    for (int i = 0; i < n; ++i) {
      Lazy<Int>& slot = m.data()[i];
      switch (i % 4) {
        case 0:
          slot = Lazy<Int>::deferIn(&batch, Step{&live, i});
          break;
        case 1:
          slot = Lazy<Int>::defer([c = Counted(&live), i] { return Int{i}; });
          break;
        case 2:
          slot = Lazy<Int>::value(i);
          break;
        default:
          slot = Lazy<Int>::deferIn(&batch, Step{&live, i});
          kept.push_back(slot);
      }
    }
  }
  EXPECT_EQ(live, 0);
  for (std::size_t k = 0; k < kept.size(); ++k) EXPECT_EQ(kept[k].get(), static_cast<Int>(4 * k + 3));
  std::vector<Lazy<Int>>().swap(kept);
  EXPECT_LE(heap::liveHeapBytes(), before + 4096) << "a run outlived its cells";
}

}  // namespace

}  // namespace run_drops_test
