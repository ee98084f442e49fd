// The public operations of both foreign-memory modules beyond the main road:
// the texts and chains of every checked operation and of the allocation
// errors (as data), the builders, the mutable operations, the casts,
// freezing and copying, and the standard instances.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <Data/Monoid.hpp>
#include <Data/Vector/Storable.hpp>
#include <Platform/Context.hpp>
#include <Platform/Data.hpp>
#include <Platform/Read.hpp>
#include <Platform/Show.hpp>

#include "Chains.hpp"

namespace storable_api_test {

namespace {
// A sixteen-byte record of two doubles, used only as a cast target: three doubles are 24 bytes,
// and 24 / 16 floors to a length of 1.
struct Pair16 {
  double a, b;
};
// A layout that claims a negative size of -Bytes: casts divide by it.
template <int Bytes>
struct Negative {};
}  // namespace

}  // namespace storable_api_test

// Pair16 takes its layout operations from the byte-wise helper; the cast rows rely on it reporting
// sixteen bytes per element.
template <>
struct Foreign::Storable<storable_api_test::Pair16> : Foreign::detail::BytesStorable<storable_api_test::Pair16> {};
// A layout whose only meaningful part is its size: element access does nothing, so arrays of it
// are fit only for casts, whose length arithmetic is what the tests check.
template <int Bytes>
struct Foreign::Storable<storable_api_test::Negative<Bytes>> {
  using T = storable_api_test::Negative<Bytes>;
  // Negative<2> reports -2, so seven bytes cast to it give 7 / -2 = -3.5, floored to -4 rather
  // than truncated to -3.
  static constexpr Platform::Int sizeOf() noexcept { return -Bytes; }
  // One-byte alignment, the weakest possible, so the layout places no demand on where an array
  // starts.
  static constexpr Platform::Int alignment() noexcept { return 1; }
  // Returns a default value without reading memory; the cast tests never read an element of this
  // type.
  static T peekElemOff(Ptr<T>, Platform::Int) noexcept { return {}; }
  // Writes nothing; the layout never stores data.
  static void pokeElemOff(Ptr<T>, Platform::Int, const T&) noexcept {}
};

namespace storable_api_test {

namespace {

namespace S = Data::Vector::Storable;
namespace SM = Data::Vector::Storable::Mutable;
using chains::arraycoreSite;
using chains::Entry;
using Platform::Int;
using C = Platform::Maybe;

// Copies an immutable array's elements, in order, into a std::vector so that gtest can compare and
// print them.
template <class T>
std::vector<T> elems(const S::Vector<T>& v) {
  std::vector<T> out;
  for (const T x : S::toList(v)) out.push_back(x);
  return out;
}

// The mutable overload freezes first; the freezing test below shows freeze gives a separate block,
// so the snapshot does not change with later writes to the source.
template <class T>
std::vector<T> elems(const SM::MVector<T>& v) {
  return elems(S::freeze(v));
}

// ===========================================================================
// Texts and chains

Entry checkSite(const char* fn, int a, int b, int c, int d) {
  // Builds one expected call-stack entry in the bounds-check module; the four numbers pass
  // unchanged to arraycoreSite and are compared, not interpreted.
  return arraycoreSite(fn, "Data.Vector.Internal.Check", a, b, c, d);
}
Entry genericMutable(const char* fn, int a, int b, int c, int d) {
  // The same kind of entry, for the generic mutable module, where the checkIndex, checkSlice and
  // checkLength calls of the mutable operations sit.
  return arraycoreSite(fn, "Data.Vector.Generic.Mutable", a, b, c, d);
}
Entry generic(const char* fn, int a, int b, int c, int d) {
  return arraycoreSite(fn, "Data.Vector.Generic", a, b, c, d);
}
Entry storableMutable(const char* fn, int a, int b, int c, int d) {
  return arraycoreSite(fn, "Data.Vector.Storable.Mutable", a, b, c, d);
}
Entry storable(const char* fn, int a, int b, int c, int d) {
  // Entries for the storable module itself, which are the outermost entries of most
  // immutable-operation chains.
  return arraycoreSite(fn, "Data.Vector.Storable", a, b, c, d);
}

// The innermost entries of each kind of check, then the entries below them.
std::vector<Entry> under(std::initializer_list<Entry> top, std::initializer_list<Entry> below) {
  // Every checked failure's chain starts with the same two check-module entries; the per-kind
  // entry and the caller's entries follow, and order matters because chains are compared as
  // ordered vectors.
  std::vector<Entry> out = {checkSite("error", 100, 12, 100, 19), checkSite("checkError", 106, 17, 106, 27)};
  // The kind-specific entry comes directly after the two shared ones.
  out.insert(out.end(), top.begin(), top.end());
  // The entries supplied by the caller come last, in the order they were given.
  out.insert(out.end(), below.begin(), below.end());
  return out;
}
// Chain for a failed index check; the message has the form (index,length), e.g. (5,5) for reading
// index 5 of a five-element array.
std::vector<Entry> indexChain(std::initializer_list<Entry> below) {
  return under({checkSite("check", 119, 5, 119, 10)}, below);
}
// Chain for a failed length check, whose message is "negative length n".
std::vector<Entry> lengthChain(std::initializer_list<Entry> below) {
  return under({checkSite("check", 132, 22, 132, 27)}, below);
}
// Chain for a failed slice check; its message has the form (start,length,source length), e.g.
// (2,3,4), since 2 + 3 passes a length of 4.
std::vector<Entry> sliceChain(std::initializer_list<Entry> below) {
  return under({checkSite("check", 146, 5, 146, 10)}, below);
}
// An allocation refusal raises straight from the mutable storable module, so its chain has a
// single entry and none of the check-module entries.
const std::vector<Entry> negativeLengthChain = {storableMutable("error", 162, 15, 162, 20)};
// Separate entry for the "length too large" refusal, in the same module as the negative-length
// one.
const std::vector<Entry> tooLargeChain = {storableMutable("error", 163, 16, 163, 21)};

// One expected failure: a label for reports, the action that must raise, and the exact message and
// call chain it must carry.
struct Failure {
  const char* what;
  // Each action must raise a Platform::Error; the rows pass any receiver arrays in by reference
  // capture.
  std::function<void()> run;
  std::string message;
  std::vector<Entry> chain;
};

// Runs every row and checks both message and chain with EXPECT, so one row's mismatch does not
// stop the remaining rows from being checked.
void expectFailures(const std::vector<Failure>& rows) {
  for (const Failure& r : rows) {
    // The error is taken from chains::raisedBy; everything after this compares its contents
    // against the row.
    const Platform::Error e = chains::raisedBy(r.run);
    // The row's label is streamed into the failure report, so a mismatch names the operation that
    // produced it.
    EXPECT_EQ(e.message(), r.message) << r.what;
    EXPECT_EQ(chains::entriesOf(e.callStack()), r.chain) << r.what;
  }
}

TEST(StorableChecks, MutableOperationsRaiseTheirFixedChains) {
  // Five elements make 0..4 the valid indices, so 5 is the first index out of bounds and -1 is the
  // first negative one.
  const auto v = S::thaw(S::fromList<int>({1, 2, 3, 4, 5}));
  // An empty mutable array: init asks for the slice (0, 0 - 1) and tail asks for (1, -1), giving
  // the messages (0,-1,0) and (1,-1,0).
  const auto e = SM::new_<int>(0);
  // Four zero-filled elements: slicing 3 from start 2 needs 5, one past the end.
  const auto four = SM::new_<int>(4);
  // Both swap rows expect the same outer entry, because both out-of-bounds indices reach the same
  // swap call; only the checkIndex entry differs between them.
  const auto swapAt = storableMutable("swap", 543, 8, 543, 14);
  // Growing five elements by maxInt gives 5 + (2^63 - 1), which wraps to -2^63 + 4 =
  // -9223372036854775804. For eight-byte elements a count of 2^60 needs 2^63 bytes, past the
  // largest Int, so it is refused as too large.
  expectFailures({
      {"slice 2 3 of four", [&] { (void)SM::slice(2, 3, four); }, "invalid slice (2,3,4)",
       sliceChain({genericMutable("checkSlice", 373, 15, 373, 25), storableMutable("slice", 297, 9, 297, 16)})},
      {"init of empty", [&] { (void)SM::init(e); }, "invalid slice (0,-1,0)",
       sliceChain({genericMutable("checkSlice", 373, 15, 373, 25), genericMutable("slice", 411, 10, 411, 15)})},
      {"tail of empty", [&] { (void)SM::tail(e); }, "invalid slice (1,-1,0)",
       sliceChain({genericMutable("checkSlice", 373, 15, 373, 25), genericMutable("slice", 417, 10, 417, 15)})},
      {"new -3", [] { (void)SM::new_<int>(-3); }, "negative length -3",
       lengthChain({genericMutable("checkLength", 465, 9, 465, 20), storableMutable("new", 380, 7, 380, 12)})},
      {"grow -1", [&] { (void)SM::grow(v, -1); }, "negative length -1",
       lengthChain({genericMutable("checkLength", 543, 13, 543, 24), storableMutable("grow", 468, 8, 468, 14)})},
      {"read n", [&] { (void)SM::read(v, 5); }, "index out of bounds (5,5)",
       indexChain({genericMutable("checkIndex", 652, 12, 652, 22), storableMutable("read", 502, 8, 502, 14)})},
      {"read -1", [&] { (void)SM::read(v, -1); }, "index out of bounds (-1,5)",
       indexChain({genericMutable("checkIndex", 652, 12, 652, 22), storableMutable("read", 502, 8, 502, 14)})},
      {"write", [&] { SM::write(v, 5, 0); }, "index out of bounds (5,5)",
       indexChain({genericMutable("checkIndex", 676, 15, 676, 25), storableMutable("write", 525, 9, 525, 16)})},
      {"modify", [&] { SM::modify(v, [](int x) { return x; }, 7); }, "index out of bounds (7,5)",
       indexChain({genericMutable("checkIndex", 682, 16, 682, 26), storableMutable("modify", 530, 10, 530, 18)})},
      {"modifyM", [&] { SM::modifyM(v, [](int x) { return x; }, -2); }, "index out of bounds (-2,5)",
       indexChain({genericMutable("checkIndex", 690, 17, 690, 27), storableMutable("modifyM", 537, 11, 537, 20)})},
      {"swap n n", [&] { SM::swap(v, 5, 5); }, "index out of bounds (5,5)",
       indexChain({genericMutable("checkIndex", 696, 14, 696, 24), swapAt})},
      {"swap 0 n", [&] { SM::swap(v, 0, 5); }, "index out of bounds (5,5)",
       indexChain({genericMutable("checkIndex", 697, 14, 697, 24), swapAt})},
      {"exchange", [&] { (void)SM::exchange(v, 9, 0); }, "index out of bounds (9,5)",
       indexChain({genericMutable("checkIndex", 703, 18, 703, 28), storableMutable("exchange", 548, 12, 548, 22)})},
      {"copy v v", [&] { SM::copy(v, v); }, "overlapping vectors",
       under({genericMutable("check", 946, 16, 946, 21)}, {storableMutable("copy", 599, 8, 599, 14)})},
      {"copy overlapping, lengths differ", [&] { SM::copy(SM::slice(0, 3, v), SM::slice(1, 4, v)); },
       "overlapping vectors",
       under({genericMutable("check", 946, 16, 946, 21)}, {storableMutable("copy", 599, 8, 599, 14)})},
      {"copy 3 into 4", [&] { SM::copy(four, SM::new_<int>(3)); }, "length mismatch",
       under({genericMutable("check", 947, 16, 947, 21)}, {storableMutable("copy", 599, 8, 599, 14)})},
      {"move 3 into 4", [&] { SM::move(four, SM::new_<int>(3)); }, "length mismatch",
       under({genericMutable("check", 962, 16, 962, 21)}, {storableMutable("move", 622, 8, 622, 14)})},
      {"unsafeNew -3", [] { (void)SM::unsafeNew<int>(-3); }, "Storable.basicUnsafeNew: negative length: -3",
       negativeLengthChain},
      {"grow past the largest Int", [&] { (void)SM::grow(v, Platform::maxInt); },
       "Storable.basicUnsafeNew: negative length: -9223372036854775804", negativeLengthChain},
      {"unsafeNew above the limit", [] { (void)SM::unsafeNew<std::int64_t>(1152921504606846976); },
       "Storable.basicUnsafeNew: length too large: 1152921504606846976", tooLargeChain},
  });
}

TEST(StorableChecks, ImmutableOperationsRaiseTheirFixedChains) {
  // The five-element source for the index rows; head and last of the empty array ask for indices 0
  // and -1, giving (0,0) and (-1,0).
  const auto v = S::fromList<int>({1, 2, 3, 4, 5});
  const auto e = S::empty<int>();
  // A three-element target for the bulk updates, so index 3 is the first one out of bounds.
  const auto three = S::fromList<int>({1, 2, 3});
  // The update-style rows share one chain: the checkIndex inside upd, reached through update.
  const auto upd = {genericMutable("checkIndex", 1011, 17, 1011, 27), genericMutable("upd", 1007, 28, 1007, 31),
                    generic("update", 863, 34, 863, 42)};
  // accum and accumulate_ share this chain, which passes through accum instead of update.
  const auto accum = {genericMutable("checkIndex", 1000, 24, 1000, 34), genericMutable("upd", 995, 29, 995, 32),
                      generic("accum", 946, 36, 946, 43)};
  const auto plus = [](int a, int b) { return a + b; };
  // An array built as {-2, {}, {}} claims length -2 with no memory behind it; force, modify and
  // the bulk updates all reject it at the same generic new entry. cons onto maxInt units needs
  // maxInt + 1, which wraps to -2^63 and fails in checkedAdd.
  expectFailures({
      {"! -1", [&] { (void)S::at(v, -1); }, "index out of bounds (-1,5)",
       indexChain({generic("checkIndex", 245, 11, 245, 21), storable("!", 349, 7, 349, 12)})},
      {"head of empty", [&] { (void)S::head(e); }, "index out of bounds (0,0)",
       indexChain({generic("checkIndex", 245, 11, 245, 21), generic("!", 259, 12, 259, 13)})},
      {"last of empty", [&] { (void)S::last(e); }, "index out of bounds (-1,0)",
       indexChain({generic("checkIndex", 245, 11, 245, 21), generic("!", 264, 12, 264, 13)})},
      {"indexM n", [&] { (void)S::indexM<C>(v, 5); }, "index out of bounds (5,5)",
       indexChain({generic("checkIndex", 329, 14, 329, 24), storable("indexM", 404, 10, 404, 18)})},
      {"headM of empty", [&] { (void)S::headM<C>(e); }, "index out of bounds (0,0)",
       indexChain({generic("checkIndex", 329, 14, 329, 24), generic("indexM", 335, 11, 335, 17)})},
      {"lastM of empty", [&] { (void)S::lastM<C>(e); }, "index out of bounds (-1,0)",
       indexChain({generic("checkIndex", 329, 14, 329, 24), generic("indexM", 341, 11, 341, 17)})},
      {"slice 2 3 of four", [&] { (void)S::slice(2, 3, S::take(4, v)); }, "invalid slice (2,3,4)",
       sliceChain({generic("checkSlice", 396, 15, 396, 25), storable("slice", 447, 9, 447, 16)})},
      {"init of empty", [&] { (void)S::init(e); }, "invalid slice (0,-1,0)",
       sliceChain({generic("checkSlice", 396, 15, 396, 25), generic("slice", 402, 10, 402, 15)})},
      {"tail of empty", [&] { (void)S::tail(e); }, "invalid slice (1,-1,0)",
       sliceChain({generic("checkSlice", 396, 15, 396, 25), generic("slice", 408, 10, 408, 15)})},
      {"// index 3", [&] { (void)S::upd(three, std::vector<std::pair<Int, int>>{{3, 0}}); }, "index out of bounds (3,3)",
       indexChain(upd)},
      {"// index -1", [&] { (void)S::upd(three, std::vector<std::pair<Int, int>>{{-1, 0}}); },
       "index out of bounds (-1,3)", indexChain(upd)},
      {"update_", [&] { (void)S::update_(three, S::fromList<Int>({0, 4}), S::fromList<int>({7, 8})); },
       "index out of bounds (4,3)", indexChain(upd)},
      {"accum", [&] { (void)S::accum(plus, three, std::vector<std::pair<Int, int>>{{0, 1}, {3, 1}}); },
       "index out of bounds (3,3)", indexChain(accum)},
      {"accumulate_", [&] { (void)S::accumulate_(plus, three, S::fromList<Int>({-5}), S::fromList<int>({1})); },
       "index out of bounds (-5,3)", indexChain(accum)},
      {"backpermute", [&] { (void)S::backpermute(three, S::fromList<Int>({0, 3})); }, "index out of bounds (3,3)",
       indexChain({generic("checkIndex", 1006, 15, 1006, 25), generic("index", 997, 31, 997, 36),
                   storable("backpermute", 866, 15, 866, 28)})},
      {"constructN -1", [] { (void)S::constructN<int>(-1, [](const S::Vector<int>&) { return 0; }); },
       "negative length -1",
       lengthChain({genericMutable("checkLength", 465, 9, 465, 20), generic("new", 627, 11, 627, 16)})},
      {"constructrN -1", [] { (void)S::constructrN<int>(-1, [](const S::Vector<int>&) { return 0; }); },
       "negative length -1",
       lengthChain({genericMutable("checkLength", 465, 9, 465, 20), generic("new", 652, 19, 652, 24)})},
      {"copy 3 into 4", [&] { S::copy(SM::new_<int>(4), three); }, "length mismatch",
       under({generic("check", 2432, 16, 2432, 21)}, {storable("copy", 1939, 8, 1939, 14)})},
      {"force of a negative length", [] { (void)S::force(S::Vector<int>{-2, {}, {}}); }, "negative length -2",
       lengthChain({genericMutable("checkLength", 465, 9, 465, 20), generic("new", 2567, 11, 2567, 16)})},
      // modify and the bulk updates copy their source as force does.
      {"modify of a negative length", [] { (void)S::modify([](const SM::MVector<int>&) {}, S::Vector<int>{-2, {}, {}}); },
       "negative length -2",
       lengthChain({genericMutable("checkLength", 465, 9, 465, 20), generic("new", 2567, 11, 2567, 16)})},
      {"// of a negative length", [] { (void)S::upd(S::Vector<int>{-2, {}, {}}, std::vector<std::pair<Int, int>>{}); },
       "negative length -2",
       lengthChain({genericMutable("checkLength", 465, 9, 465, 20), generic("new", 2567, 11, 2567, 16)})},
      {"unsafeAccumulate_ of a negative length",
       [&] { (void)S::unsafeAccumulate_(plus, S::Vector<int>{-2, {}, {}}, S::empty<Int>(), S::empty<int>()); },
       "negative length -2",
       lengthChain({genericMutable("checkLength", 465, 9, 465, 20), generic("new", 2567, 11, 2567, 16)})},
      {"cons past the largest Int",
       [] { (void)S::cons(Platform::Unit{}, S::Vector<Platform::Unit>{Platform::maxInt, {}, {}}); },
       "Data.Vector.Fusion.Bundle.Size.checkedAdd: overflow: -9223372036854775808",
       {arraycoreSite("error", "Data.Vector.Fusion.Bundle.Size", 59, 7, 59, 12)}},
  });
}

// A growth whose doubled capacity passes the largest Int: a chunk of 2^62
// zero-size elements, then one more element. The family's grow reports the
// wrapped capacity as an allocation error.
TEST(StorableChecks, ConcatMapGrowthPastTheLargestIntIsANegativeLength) {
  // Unit elements take no bytes, so the first chunk costs no memory, yet doubling a capacity of
  // 2^62 gives 2^63, which wraps to the smallest Int.
  const auto lens = S::fromList<Int>({Int{1} << 62, Int{1}});
  // raisedBy runs the concatMap, which must raise a Platform::Error.
  const auto e = chains::raisedBy([&] {
    (void)S::concatMap([](Int m) { return S::replicate(m, Platform::Unit{}); }, lens);
  });
  // The reported length is the wrapped capacity -2^63, not the requested total of 2^62 + 1.
  EXPECT_EQ(e.message(), "Storable.basicUnsafeNew: negative length: -9223372036854775808");
  // The refusal carries the plain allocation chain, with no check-module entries.
  EXPECT_EQ(chains::entriesOf(e.callStack()), negativeLengthChain);
  // Below the wrap, the same pieces join.
  const auto joined = S::concatMap([](Int m) { return S::replicate(m, Platform::Unit{}); },
                                   S::fromList<Int>({Int{1} << 61, Int{1}}));
  // With a first chunk of 2^61, doubling reaches only 2^62, which fits, so the two chunks join
  // into 2^61 + 1 elements.
  EXPECT_EQ(joined.length, (Int{1} << 61) + 1);
}

// Arrays over a caller's memory may claim a length that no block could hold.
// Every operation that allocates for the input's length then raises the
// allocation error with that length (or with the length of its own result
// type's block) before it reads an element or calls the caller's function
// (each of which would throw an int here).
TEST(StorableChecks, ALengthNoBlockCouldHoldIsRefusedBeforeAnyElementIsRead) {
  // A single eight-byte element whose memory is reused below as the backing of arrays that claim
  // far more elements.
  const auto one = S::replicate(1, Int{7});
  // Keeps the pointer and owner of that block; the length half of the pair is dropped.
  const auto fp = S::unsafeToForeignPtr0(one).first;
  // The same memory viewed as chars, sharing the owner so the block stays referenced.
  const Foreign::ForeignPtr<char> bytes{fp.ptr.castPtr<char>(), fp.owner};
  // ints(n) claims n Int elements over the one-element block; each row must refuse before touching
  // any element past the first.
  const auto ints = [&](Int n) { return S::unsafeFromForeignPtr0(fp, n); };
  // chars(n) claims n one-byte elements, so a length of 2^61 passes the per-element limit for
  // chars.
  const auto chars = [&](Int n) { return S::unsafeFromForeignPtr0(bytes, n); };
  // For eight-byte slots, 2^61 elements would need 2^64 bytes.
  const Int big = Int{1} << 61;  // fits one-byte elements, not eight-byte ones
  const std::string tooLarge = "Storable.basicUnsafeNew: length too large: 2305843009213693952";
  // A predicate that throws an int: a row that called it would raise an int instead of the
  // expected Platform::Error.
  const auto never = [](auto) -> bool { throw 1; };
  // freeze and clone copy into a fresh block sized by the input, so a claimed length of -2 reaches
  // the allocator. filter over -1 is refused at the allocator.
  expectFailures({
      {"freeze", [&] { (void)S::freeze(SM::unsafeFromForeignPtr0(fp, -2)); },
       "Storable.basicUnsafeNew: negative length: -2", negativeLengthChain},
      {"thaw", [&] { (void)S::thaw(ints(big)); }, tooLarge, tooLargeChain},
      {"mutable clone", [&] { (void)SM::clone(SM::unsafeFromForeignPtr0(fp, -2)); },
       "Storable.basicUnsafeNew: negative length: -2", negativeLengthChain},
      {"filter", [&] { (void)S::filter(never, ints(-1)); }, "Storable.basicUnsafeNew: negative length: -1",
       negativeLengthChain},
      {"partition", [&] { (void)S::partition(never, ints(big)); }, tooLarge, tooLargeChain},
      // The index collectors allocate eight-byte slots whatever the element.
      {"findIndices", [&] { (void)S::findIndices(never, chars(big)); }, tooLarge, tooLargeChain},
      {"elemIndices", [&] { (void)S::elemIndices(char{1}, chars(-3)); }, "Storable.basicUnsafeNew: negative length: -3",
       negativeLengthChain},
      // The result's element size decides, however few results there would be.
      {"mapMaybe to eight bytes", [&] { (void)S::mapMaybe([](char) -> std::optional<Int> { throw 1; }, chars(big)); },
       tooLarge, tooLargeChain},
      {"partitionWith, left block",
       [&] { (void)S::partitionWith([](char) -> Platform::Either<Int, char> { throw 1; }, chars(big)); }, tooLarge,
       tooLargeChain},
      {"partitionWith, right block after an empty left one",
       [&] { (void)S::partitionWith([](char) -> Platform::Either<Platform::Unit, Int> { throw 1; }, chars(big)); },
       tooLarge, tooLargeChain},
      {"fromListN of a short list", [&] { (void)S::fromListN(big, std::vector<Int>{1, 2}); }, tooLarge, tooLargeChain},
  });
  // The traversals with actions run none for a negative length; their result
  // still has that many elements, which the allocation refuses.
  const auto act = [](Int) -> std::optional<Int> { throw 1; };
  // Indexed form of act: the index and the element.
  const auto iact = [](Int, Int) -> std::optional<Int> { throw 1; };
  // Binary form for zipWithM: one element from each source.
  const auto act2 = [](Int, Int) -> std::optional<Int> { throw 1; };
  // Indexed binary form for izipWithM.
  const auto iact2 = [](Int, Int, Int) -> std::optional<Int> { throw 1; };
  // The length each of the action rows below claims and has refused.
  const std::string negative = "Storable.basicUnsafeNew: negative length: -2";
  // The zipped forms take the shorter length: min(5, -2) = -2 and min(-2, 1) = -2, so both
  // allocate for -2 and are refused.
  expectFailures({
      {"mapM", [&] { (void)S::mapM<C>(act, ints(-2)); }, negative, negativeLengthChain},
      {"forM", [&] { (void)S::forM<C>(ints(-2), act); }, negative, negativeLengthChain},
      {"imapM", [&] { (void)S::imapM<C>(iact, ints(-2)); }, negative, negativeLengthChain},
      {"iforM", [&] { (void)S::iforM<C>(ints(-2), iact); }, negative, negativeLengthChain},
      {"zipWithM", [&] { (void)S::zipWithM<C>(act2, ints(5), ints(-2)); }, negative, negativeLengthChain},
      {"izipWithM", [&] { (void)S::izipWithM<C>(iact2, ints(-2), ints(1)); }, negative, negativeLengthChain},
  });
  // The effect-only forms build nothing, so nothing refuses.
  EXPECT_EQ(S::mapM_<C>(act, ints(-2)), std::optional(Platform::Unit{}));
  // min(1, -2) = -2 gives no steps, so act2 is not called and the result is Just unit.
  EXPECT_EQ(S::zipWithM_<C>(act2, ints(1), ints(-2)), std::optional(Platform::Unit{}));
}

// The scans one element longer than their source: n + 1 is checked before
// anything is allocated (a unit array may be the largest Int long), and the
// allocation limits see n + 1, not n. The primed forms evaluate z before
// that check (a failing z wins); the plain ones store z only once the block
// exists.
TEST(StorableChecks, ScansOneLongerThanTheSourceCheckTheLengthFirst) {
  using U = Platform::Unit;
  // Units take no bytes, so an array of maxInt units can be built directly with no memory behind
  // it.
  const S::Vector<U> longest{Platform::maxInt, {}, {}};
  // Scan functions over units that do no work; only the lengths matter in these rows.
  const auto u2 = [](U, U) { return U{}; };
  const auto u3 = [](Int, U, U) { return U{}; };
  // Chain of the size-overflow error, raised inside checkedAdd.
  const std::vector<Entry> sizeChain = {arraycoreSite("error", "Data.Vector.Fusion.Bundle.Size", 59, 7, 59, 12)};
  // maxInt + 1 wraps to -2^63, which is the number the message reports.
  const std::string overflow = "Data.Vector.Fusion.Bundle.Size.checkedAdd: overflow: -9223372036854775808";
  // One real element whose memory backs atLimit, an array that claims 2^60 - 1 eight-byte
  // elements.
  const auto one = S::replicate(1, Int{7});
  // The largest count of eight-byte elements: prescanl's length passes the
  // limit, scanl's is one past it.
  const auto atLimit = S::unsafeFromForeignPtr0(S::unsafeToForeignPtr0(one).first, 1152921504606846975);
  // Scan function that throws an int, so a row that reached it would raise an int instead of the
  // allocation error.
  const auto never = [](Int, Int) -> Int { throw 1; };
  const auto inever = [](Int, Int, Int) -> Int { throw 1; };
  // scanl over 2^60 - 1 elements needs 2^60 slots, and 2^60 × 8 bytes = 2^63 passes the largest
  // Int.
  const std::string tooLarge = "Storable.basicUnsafeNew: length too large: 1152921504606846976";
  // Each scan over maxInt units needs maxInt + 1 elements, which checkedAdd refuses before
  // anything is allocated.
  expectFailures({
      {"scanl", [&] { (void)S::scanl(u2, U{}, longest); }, overflow, sizeChain},
      {"scanlPrime", [&] { (void)S::scanlPrime(u2, U{}, longest); }, overflow, sizeChain},
      {"iscanl", [&] { (void)S::iscanl(u3, U{}, longest); }, overflow, sizeChain},
      {"iscanlPrime", [&] { (void)S::iscanlPrime(u3, U{}, longest); }, overflow, sizeChain},
      {"scanr", [&] { (void)S::scanr(u2, U{}, longest); }, overflow, sizeChain},
      {"scanrPrime", [&] { (void)S::scanrPrime(u2, U{}, longest); }, overflow, sizeChain},
      {"iscanr", [&] { (void)S::iscanr(u3, U{}, longest); }, overflow, sizeChain},
      {"iscanrPrime", [&] { (void)S::iscanrPrime(u3, U{}, longest); }, overflow, sizeChain},
      {"scanl at the limit", [&] { (void)S::scanl(never, Int{0}, atLimit); }, tooLarge, tooLargeChain},
      {"iscanr at the limit", [&] { (void)S::iscanr(inever, Int{0}, atLimit); }, tooLarge, tooLargeChain},
  });
  // A deferred unit whose evaluation throws the int 7, which shows whether a scan evaluates z
  // before or after checking the length.
  const auto badZ = Platform::Lazy<U>::defer([]() -> U { throw 7; });
  // The primed scans evaluate z first, so the int escapes before the length overflow is reached.
  EXPECT_THROW((void)S::scanlPrime(u2, badZ, longest), int);
  EXPECT_THROW((void)S::iscanlPrime(u3, badZ, longest), int);
  EXPECT_THROW((void)S::scanrPrime(u2, badZ, longest), int);
  EXPECT_THROW((void)S::iscanrPrime(u3, badZ, longest), int);
  // The plain scans check n + 1 first, so the overflow error is raised and the failing z is not
  // evaluated.
  EXPECT_EQ(chains::raisedBy([&] { (void)S::scanl(u2, badZ, longest); }).message(), overflow);
  EXPECT_EQ(chains::raisedBy([&] { (void)S::iscanr(u3, badZ, longest); }).message(), overflow);
}

// ===========================================================================
// Builders

TEST(StorableBuild, PureBuildersGiveTheirElements) {
  // constructN hands each call the prefix built so far: [] gives 0, [0] gives 10, [0,10] gives 20
  // + 10 = 30, and [0,10,30] gives 30 + 40 = 70.
  const auto prefix = [](const S::Vector<int>& seen) { return static_cast<int>(10 * seen.length + S::sum(seen)); };
  // Records the length of each array constructrN passes, to check that the calls see a growing
  // suffix.
  std::vector<Int> seenLengths;
  // constructrN builds from the right: [] gives 1, [1] gives 2, and [2,1] gives 4, so the result
  // is [4,2,1].
  const auto fromRight = [&](const S::Vector<int>& seen) {
    seenLengths.push_back(seen.length);
    return seen.length == 0 ? 1 : 2 * S::head(seen);
  };
  // Emits s * s while s < 5 and stops at 5, giving five elements from seed 0; unfoldrN 3 cuts this
  // to three.
  const auto upTo = [](int s) { return s < 5 ? std::optional(std::pair(s * s, s + 1)) : std::nullopt; };
  struct Row {
    const char* what;
    S::Vector<int> got;
    std::vector<int> want;
  };
  // iterateN 0 and constructN 0 give empty arrays without calling their throwing functions;
  // enumFromStepN 1 -3 3 gives 1, -2, -5; enumFromThenTo steps by 4 - 1 = 3 and stops at 10, since
  // 13 passes 11.
  const Row rows[] = {
      {"iterateN", S::iterateN(4, [](int x) { return 3 * x; }, 1), {1, 3, 9, 27}},
      {"iterateN 0", S::iterateN(0, [](int) -> int { throw 0; }, 1), {}},
      {"unfoldr", S::unfoldr(upTo, 0), {0, 1, 4, 9, 16}},
      {"unfoldrN 3", S::unfoldrN(3, upTo, 0), {0, 1, 4}},
      {"unfoldrN -1", S::unfoldrN(-1, upTo, 0), {}},
      {"unfoldrExactN", S::unfoldrExactN(3, [](int s) { return std::pair(-s, s + 2); }, 1), {-1, -3, -5}},
      {"constructN", S::constructN<int>(4, prefix), {0, 10, 30, 70}},
      {"constructN 0", S::constructN<int>(0, [](const S::Vector<int>&) -> int { throw 0; }), {}},
      {"constructrN", S::constructrN<int>(3, fromRight), {4, 2, 1}},
      {"enumFromN", S::enumFromN(5, 3), {5, 6, 7}},
      {"enumFromN -2", S::enumFromN(5, -2), {}},
      {"enumFromStepN", S::enumFromStepN(1, -3, 3), {1, -2, -5}},
      {"enumFromTo", S::enumFromTo(-1, 2), {-1, 0, 1, 2}},
      {"enumFromThenTo", S::enumFromThenTo(1, 4, 11), {1, 4, 7, 10}},
      {"replicate -3", S::replicate(-3, 9), {}},
      {"generate", S::generate(3, [](Int i) { return static_cast<int>(i * i); }), {0, 1, 4}},
  };
  // The label of each row is streamed into any failure report.
  for (const Row& r : rows) EXPECT_EQ(elems(r.got), r.want) << r.what;
  // One call per element, with suffix lengths 0, 1 and 2 in that order.
  EXPECT_EQ(seenLengths, (std::vector<Int>{0, 1, 2}));
  // Repeated addition, not x + i.
  const auto fs = S::enumFromN(0.1f, 3);
  // Compared exactly: the third element is (0.1f + 1.0f) + 1.0f, which a single 0.1f + 2.0f may
  // not equal.
  EXPECT_EQ(elems(fs), (std::vector<float>{0.1f, 0.1f + 1.0f, (0.1f + 1.0f) + 1.0f}));
}

TEST(StorableBuild, ActionBuildersRunEveryActionFirstInOrder) {
  std::vector<Int> calls;
  // Records the order in which generateM calls its action.
  const auto g = S::generateM<C>(4, [&](Int i) {
    calls.push_back(i);
    return std::optional<int>(static_cast<int>(10 * i));
  });
  // generateM returns its array wrapped in the optional; every action here gives a value, so the
  // array is present.
  ASSERT_TRUE(g.has_value());
  EXPECT_EQ(elems(*g), (std::vector<int>{0, 10, 20, 30}));
  // The actions run in index order, 0 through 3.
  EXPECT_EQ(calls, (std::vector<Int>{0, 1, 2, 3}));
  // Cleared so the next generateM's calls are recorded alone.
  calls.clear();
  // The third of five actions fails: two ran, the rest never run.
  const auto stopped = S::generateM<C>(5, [&](Int i) {
    calls.push_back(i);
    // The action for index 2 gives Nothing, which stops the whole build.
    return i == 2 ? std::nullopt : std::optional<int>(1);
  });
  // A single failed action makes the whole result Nothing.
  EXPECT_FALSE(stopped.has_value());
  // Indices 3 and 4 are never asked for.
  EXPECT_EQ(calls, (std::vector<Int>{0, 1, 2}));
  int runs = 0;
  // Each action increments runs, so the three results are 1, 2, 3 in execution order.
  const auto r = S::replicateM<C>(3, [&] { return std::optional<int>(++runs); });
  EXPECT_EQ(elems(*r), (std::vector<int>{1, 2, 3}));
  // A negative count gives an empty array without running the throwing action.
  EXPECT_EQ(elems(*S::replicateM<C>(-3, [&]() -> std::optional<int> { throw 0; })), std::vector<int>{});
  runs = 0;
  // The seed 1 is the first element and needs no action, so three elements take two runs: 1, 6,
  // 11.
  const auto it = S::iterateNM<C>(3, [&](int x) { return ++runs, std::optional<int>(x + 5); }, 1);
  EXPECT_EQ(elems(*it), (std::vector<int>{1, 6, 11}));
  EXPECT_EQ(runs, 2);
  runs = 0;
  // Wraps one step in the optional: Just a pair while s < 3, and Just Nothing to end the unfold.
  const auto step = [&](int s) {
    ++runs;
    using Step = std::optional<std::pair<int, int>>;
    // The inner Nothing ends the sequence; an outer Nothing would instead fail the whole unfold.
    return std::optional<Step>(s < 3 ? Step(std::pair(s, s + 1)) : std::nullopt);
  };
  EXPECT_EQ(elems(*S::unfoldrM<C>(step, 0)), (std::vector<int>{0, 1, 2}));
  // States 0, 1 and 2 each produce an element, and state 3 is the extra call that returns the
  // stop.
  EXPECT_EQ(runs, 4) << "one more call than elements";
  runs = 0;
  // A limit of zero means step is never called, which the run count confirms.
  EXPECT_EQ(elems(*S::unfoldrNM<C>(0, step, 0)), std::vector<int>{});
  EXPECT_EQ(runs, 0);
  // Seed 3 emits 3 with next state 6, which emits 6, so two runs give [3,6]; runs is still 0 here,
  // as the zero-limit call ran nothing.
  EXPECT_EQ(elems(*S::unfoldrExactNM<C>(2, [&](int s) { return ++runs, std::optional(std::pair(s, s * 2)); }, 3)),
            (std::vector<int>{3, 6}));
  EXPECT_EQ(runs, 2);
}

TEST(StorableBuild, CreateFreezesInPlaceAndForceCopiesExactly) {
  SM::MVector<int> made;
  // The action keeps its mutable array in made so the test can compare memory with the frozen
  // result.
  const auto v = S::create([&] {
    made = SM::new_<int>(1);
    SM::write(made, 0, 7);
    return made;
  });
  EXPECT_EQ(elems(v), std::vector<int>{7});
  // Equal pointers show create freezes the array it was handed without copying it.
  EXPECT_EQ(v.ptr, made.ptr) << "one block";
  // createT freezes every mutable array in the returned pair.
  const auto [a, b] = S::createT([] { return std::pair(SM::replicate(2, 1), SM::replicate(1, 2)); });
  EXPECT_EQ(elems(a), (std::vector<int>{1, 1}));
  EXPECT_EQ(elems(b), (std::vector<int>{2}));
  const auto big = S::generate(1000, [](Int i) { return static_cast<int>(i); });
  // force copies just the three sliced elements into a new block.
  const auto small = S::force(S::slice(10, 3, big));
  EXPECT_EQ(elems(small), (std::vector<int>{10, 11, 12}));
  // A different owner means the small copy does not keep the thousand-element block referenced.
  EXPECT_NE(small.owner, big.owner);
  // Forcing an empty array gives another empty one rather than raising.
  EXPECT_EQ(S::force(S::empty<int>()).length, 0);
}

// ===========================================================================
// Mutable operations

TEST(StorableMutable, AllocationAndConstruction) {
  // new_ fills the new block with zeros, as the comparison with {0, 0, 0} checks.
  const auto z = SM::new_<double>(3);
  EXPECT_EQ(elems(z), (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(SM::new_<double>(0).length, 0);
  // Counts calls of the builders' functions; the negative-count builders must leave it at zero.
  int runs = 0;
  EXPECT_EQ(SM::replicate(-3, 1.0).length, 0);
  EXPECT_EQ(SM::generate(-3, [&](Int) { return ++runs; }).length, 0);
  EXPECT_EQ(SM::replicateM(-3, [&] { return ++runs; }).length, 0);
  EXPECT_EQ(SM::generateM(-3, [&](Int) { return ++runs; }).length, 0);
  // No builder with a negative count ran its function.
  EXPECT_EQ(runs, 0);
  // runs is still zero here, so the three actions give 1, 2, 3 in order.
  EXPECT_EQ(elems(SM::replicateM(3, [&] { return ++runs; })), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(elems(SM::generateM(3, [](Int i) { return static_cast<int>(i) - 1; })), (std::vector<int>{-1, 0, 1}));
  // v is [5,6]; it must stay unchanged after the grown copy is written to.
  const auto v = SM::generate(2, [](Int i) { return static_cast<int>(i) + 5; });
  // The two added slots read as zero.
  const auto g = SM::grow(v, 2);
  EXPECT_EQ(elems(g), (std::vector<int>{5, 6, 0, 0}));
  SM::write(g, 0, 9);
  // Writing 9 to the grown array leaves v's first element at 5, so grow copied the elements.
  EXPECT_EQ(SM::read(v, 0), 5) << "grow copies";
  EXPECT_EQ(elems(SM::grow(v, 0)), (std::vector<int>{5, 6}));
  // unsafeGrow by 1 gives a length of 2 + 1 = 3.
  EXPECT_EQ(SM::unsafeGrow(v, 1).length, 3);
}

TEST(StorableMutable, AccessFillCopyAndMove) {
  const auto v = S::thaw(S::fromList<int>({1, 2, 3, 4, 5}));
  // exchange returns the old value, 2, and stores 20.
  EXPECT_EQ(SM::exchange(v, 1, 20), 2);
  EXPECT_EQ(SM::read(v, 1), 20);
  // After the swap: [5,20,3,4,1]; the swap of index 2 with itself changes nothing.
  SM::swap(v, 0, 4);
  SM::swap(v, 2, 2);
  // Index 3 becomes -4, and modifyM then adds 1, giving -3.
  SM::modify(v, [](int x) { return -x; }, 3);
  SM::modifyM(v, [](int x) { return x + 1; }, 3);
  EXPECT_EQ(elems(v), (std::vector<int>{5, 20, 3, -3, 1}));
  // readMaybe gives Nothing for either side out of bounds instead of raising.
  EXPECT_EQ(SM::readMaybe(v, -1), std::nullopt);
  EXPECT_EQ(SM::readMaybe(v, 5), std::nullopt);
  // Overlapping slices of equal length move as through a temporary.
  SM::move(SM::slice(1, 3, v), SM::slice(0, 3, v));
  EXPECT_EQ(elems(v), (std::vector<int>{5, 5, 20, 3, 1}));
  // The non-overlapping source [3,1] at positions 3..4 goes to positions 0..1.
  SM::copy(SM::slice(0, 2, v), SM::slice(3, 2, v));
  EXPECT_EQ(elems(v), (std::vector<int>{3, 1, 20, 3, 1}));
  // Copying between two empty arrays passes both the overlap check and the length check.
  SM::copy(SM::new_<int>(0), SM::new_<int>(0));
  // Positions 1..3 become 8; positions 0 and 4 keep their values.
  SM::set(SM::slice(1, 3, v), 8);
  EXPECT_EQ(elems(v), (std::vector<int>{3, 8, 8, 8, 1}));
  const auto p = S::thaw(S::fromList<int>({1, 2, 2}));
  std::vector<std::vector<int>> seen{elems(p)};
  while (SM::nextPermutation(p)) seen.push_back(elems(p));
  EXPECT_EQ(seen, (std::vector<std::vector<int>>{{1, 2, 2}, {2, 1, 2}, {2, 2, 1}}));
}

// ===========================================================================
// Casts, freezing and copying

TEST(StorableConvert, CastsRescaleTheLengthOverTheSameMemory) {
  // Three doubles: 24 bytes to divide by each target size.
  const auto d = S::fromList<double>({1, 2, 3});
  // Three 32-bit ints: 12 bytes, so a cast to eight-byte elements floors 12 / 8 to 1.
  const auto i32 = S::fromList<std::int32_t>({1, 2, 3});
  struct Row {
    const char* what;
    Int got, want;
  };
  // Three units are zero bytes, and 0 / 4 = 0; 3 int16 are 6 bytes, and 6 / -4 = -1.5 floors to
  // -2; 8 / -2 = -4 exactly.
  const Row rows[] = {
      {"8 to 4 bytes", S::unsafeCast<float>(d).length, 6},
      {"8 to 16 bytes", S::unsafeCast<Pair16>(d).length, 1},
      {"4 to 8 bytes", S::unsafeCast<std::int64_t>(i32).length, 1},
      {"empty", S::unsafeCast<std::int64_t>(S::empty<char>()).length, 0},
      {"from size 0", S::unsafeCast<int>(S::replicate(5, Platform::Unit{})).length, 0},
      // A negative size: the quotient's floor.
      {"7 bytes to size -2", S::unsafeCast<Negative<2>>(S::replicate(7, char{1})).length, -4},
      {"6 bytes to size -4", S::unsafeCast<Negative<4>>(S::replicate(3, std::int16_t{1})).length, -2},
      {"8 bytes to size -2", S::unsafeCast<Negative<2>>(S::replicate(1, Int{1})).length, -4},
  };
  // The label of each row is streamed into any failure report.
  for (const Row& r : rows) EXPECT_EQ(r.got, r.want) << r.what;
  // A cast keeps both the address and the owner of the source; only the length is rescaled.
  const auto f = S::unsafeCast<float>(d);
  EXPECT_EQ(f.ptr.address(), d.ptr.address());
  EXPECT_EQ(f.owner, d.owner);
  // To a size-0 type: the division by zero, whichever array is cast.
  for (const Platform::Error& e : {chains::raisedBy([&] { (void)S::unsafeCast<Platform::Unit>(d); }),
                                   chains::raisedBy([&] { (void)SM::unsafeCast<Platform::Unit>(S::unsafeThaw(d)); }),
                                   chains::raisedBy([] { (void)S::unsafeCast<Platform::Unit>(S::empty<double>()); })}) {
    // The byte count is divided by the target size of zero, so even an empty array (0 / 0) raises.
    EXPECT_EQ(e.message(), "divide by zero");
    // An empty chain: the error comes from the division itself, not from a call of error.
    EXPECT_TRUE(chains::entriesOf(e.callStack()).empty());
  }
  // A coercion between same-size types keeps the length of 3 and the address.
  const auto u = S::unsafeCoerceVector<std::uint32_t>(i32);
  EXPECT_EQ(u.length, 3);
  EXPECT_EQ(u.ptr.address(), i32.ptr.address());
}

// The smallest byte count over a size of -1 has no Int quotient: the cast
// raises the arithmetic-overflow error instead of dividing.
TEST(StorableConvert, CastOfTheSmallestByteCountOverMinusOneOverflows) {
  // The real element that the 2^60-element claims point at.
  const auto one = S::replicate(1, Int{7});
  // 2^60 elements of 8 bytes: 2^63 bytes, which wraps to the smallest Int.
  const auto huge = S::unsafeFromForeignPtr0(S::unsafeToForeignPtr0(one).first, Int{1} << 60);
  // 2^60 × 8 = 2^63 bytes wraps to -2^63, and -2^63 / -1 has no Int result.
  const Platform::Error e = chains::raisedBy([&] { (void)S::unsafeCast<Negative<1>>(huge); });
  EXPECT_EQ(e.message(), "arithmetic overflow");
  EXPECT_TRUE(chains::entriesOf(e.callStack()).empty());
  // The mutable cast meets the same overflow for the same claimed length.
  const auto mutableHuge = SM::unsafeFromForeignPtr0(S::unsafeToForeignPtr0(one).first, Int{1} << 60);
  const Platform::Error m = chains::raisedBy([&] { (void)SM::unsafeCast<Negative<1>>(mutableHuge); });
  EXPECT_EQ(m.message(), "arithmetic overflow");
  // Three elements are 24 bytes, and 24 / -1 = -24: an ordinary negative quotient.
  EXPECT_EQ(S::unsafeCast<Negative<1>>(S::unsafeFromForeignPtr0(S::unsafeToForeignPtr0(one).first, 3)).length, -24);
}

TEST(StorableConvert, FreezingSharesOrCopiesAndCopyNeedsEqualLengths) {
  const auto m = SM::replicate(3, 4);
  // unsafeFreeze shares the mutable block, so later writes through m show through shared.
  const auto shared = S::unsafeFreeze(m);
  // freeze copies into a new block, so copied keeps the values m had at this point.
  const auto copied = S::freeze(m);
  EXPECT_EQ(shared.ptr, m.ptr);
  EXPECT_NE(copied.ptr, m.ptr);
  // The write to m is seen by shared (9) but not by copied (4).
  SM::write(m, 0, 9);
  EXPECT_EQ(S::at(shared, 0), 9);
  EXPECT_EQ(S::at(copied, 0), 4);
  const auto t = SM::new_<int>(4);
  // Three elements into a target of four fail the length check.
  EXPECT_THROW(S::copy(t, S::fromList<int>({1, 2, 3})), Platform::Error);
  // The target is unchanged, so the check runs before any element is written.
  EXPECT_EQ(elems(t), (std::vector<int>{0, 0, 0, 0})) << "target unchanged";
  S::copy(t, S::fromList<int>({1, 2, 3, 4}));
  EXPECT_EQ(elems(t), (std::vector<int>{1, 2, 3, 4}));
  // Freezing an empty array still yields an owner.
  EXPECT_TRUE(S::freeze(SM::new_<int>(0)).owner) << "an empty block still";
}

// ===========================================================================
// Instances

TEST(StorableInstances, CompareShowReadCombine) {
  // Shorthand that builds an immutable int array from a brace list.
  const auto v = [](std::initializer_list<int> xs) { return S::fromList<int>(xs); };
  EXPECT_TRUE(S::empty<int>() == S::empty<int>());
  // Equality needs equal lengths as well as equal elements.
  EXPECT_FALSE(v({1, 2}) == v({1, 2, 3}));
  EXPECT_FALSE(v({1, 2}) == v({1, 3}));
  // The ordering is lexicographic: a proper prefix compares less, and the first differing element
  // decides, so [2] is greater than [1,5].
  EXPECT_EQ(v({1, 2}) <=> v({1, 2, 0}), std::weak_ordering::less);
  EXPECT_EQ(v({2}) <=> v({1, 5}), std::weak_ordering::greater);
  EXPECT_EQ(S::empty<int>() <=> S::empty<int>(), std::weak_ordering::equivalent);
  EXPECT_EQ(Platform::show(v({1, 2, 3})), "[1,2,3]");
  std::string at11;
  // At precedence 11 the output still has no parentheses, even with a negative element.
  Platform::showsPrec(11, v({-1}), at11);
  EXPECT_EQ(at11, "[-1]");
  // The text reads back as exactly one parse.
  const auto parses = Platform::readsPrec<S::Vector<int>>(0, "[1,2,3]");
  ASSERT_EQ(parses.size(), 1u);
  EXPECT_EQ(elems(parses[0].first), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(elems(S::stimes(3, v({1, 2}))), (std::vector<int>{1, 2, 1, 2, 1, 2}));
  // A repeat count of zero raises a Platform::Error instead of giving an empty array.
  EXPECT_THROW((void)S::stimes(0, v({1})), Platform::Error);
  EXPECT_EQ(elems(S::combine(v({1}), v({2}))), (std::vector<int>{1, 2}));
  // Empty pieces contribute nothing; the others are joined in list order.
  EXPECT_EQ(elems(S::mconcat(std::vector{v({1, 2}), v({}), v({3, 4, 5})})), (std::vector<int>{1, 2, 3, 4, 5}));
  // An empty list of arrays joins to length 0.
  EXPECT_EQ(S::mconcat(std::vector<S::Vector<int>>{}).length, 0);
  // Slices are copied from their own start, each to its place in the result.
  EXPECT_EQ(elems(S::mconcat(std::vector{S::drop(1, v({0, 1, 2})), v({3}), S::take(1, v({4, 9}))})),
            (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(S::mempty<int>().length, 0);
  // The neutral-element interface: the shared unit, and ++.
  using M = Data::Monoid::Monoid<S::Vector<int>>;
  // The interface's mempty has the same owner as S::mempty.
  EXPECT_EQ(M::mempty().owner, S::mempty<int>().owner);
  // The dropped slice starts at its offset, so it contributes 2 and 3, not 0.
  EXPECT_EQ(elems(M::mappend(v({1}), S::drop(1, v({0, 2, 3})))), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(elems(S::mappend(v({}), v({5}))), (std::vector<int>{5}));
  const auto one = v({4});
  const auto again = S::sconcat(std::vector{one});
  // The joined result is new memory even when the list holds only one array.
  EXPECT_NE(again.ptr, one.ptr) << "a list of one array still gives a copy";
  // The element values are whatever the fresh block holds; the test only requires rnf to finish
  // without raising.
  const S::Vector<int> unwritten = S::unsafeFreeze(SM::unsafeNew<int>(3));
  EXPECT_NO_THROW((void)Platform::rnf(unwritten));
}

TEST(StorableInstances, Reflection) {
  const auto v = S::fromList<Int>({4, 5});
  // The reflected type is named Data.Vector.Storable.Vector.
  const Platform::DataType dt = S::dataTypeOf(v);
  EXPECT_EQ(dt.name, "Data.Vector.Storable.Vector");
  // Every array, the empty one included, reports the fromList constructor.
  EXPECT_EQ(S::toConstr(S::empty<Int>()).name, "fromList");
  // Takes a type tag and returns sizeof of the tagged type, so a successful dataCast1 returns the
  // size of double.
  const auto size = [](auto tag) { return sizeof(typename decltype(tag)::type); };
  // With the storable array's own type constructor, the cast succeeds and calls size for double,
  // giving 8.
  EXPECT_EQ(S::dataCast1<double>(S::typeConRep(), size), std::optional<std::size_t>(8));
  // With std::vector's representation the constructors differ, so the cast gives nothing.
  EXPECT_EQ(S::dataCast1<double>(Platform::typeRep<std::vector<double>>(), size), std::nullopt);
  // The array type has a single type parameter, so the two-parameter cast gives nothing.
  EXPECT_FALSE(S::dataCast2<double>(S::typeConRep(), size).has_value());
  // Mapping the identity over the single field rebuilds the array: the values are equal but the
  // memory is new.
  const S::Vector<Int> rebuilt = S::gmapT([](const auto& xs) { return xs; }, v);
  EXPECT_TRUE(rebuilt == v);
  EXPECT_NE(rebuilt.ptr, v.ptr) << "new memory";
  // With one field, mapping some field or the first that maps is mapping
  // that one: f's array where f gives one, f's failure where it fails.
  const auto seven = [](const auto&) { return std::optional(std::vector<Int>{7}); };
  // Fails on the field, so both monadic maps fail.
  const auto none = [](const auto&) { return std::optional<std::vector<Int>>(); };
  for (const auto& got : {S::gmapMp<Platform::Maybe>(seven, v), S::gmapMo<Platform::Maybe>(seven, v)}) {
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(elems(*got), (std::vector<Int>{7}));
  }
  EXPECT_FALSE(S::gmapMp<Platform::Maybe>(none, v).has_value());
  EXPECT_FALSE(S::gmapMo<Platform::Maybe>(none, v).has_value());
  // Counts the elements of the field it is given.
  const auto count = [](const auto& xs) {
    Int k = 0;
    for ([[maybe_unused]] Int x : xs) ++k;
    return k;
  };
  // Even an empty array has its one field, so the query returns a single count of 0.
  EXPECT_EQ(S::gmapQ(count, S::empty<Int>()), (std::vector<Int>{0}));
  // The fold starts from 10 and adds the field's count of 2, giving 12.
  EXPECT_EQ(S::gmapQl(std::plus<>{}, Int{10}, count, v), 12);
  // The builder is handed [5,6] as the single field, so the unfolded array holds those elements.
  const S::Vector<Int> built = S::gunfold<S::Vector<Int>>(
      [](auto, const auto& make) { return make(std::vector<Int>{5, 6}); }, [](const auto& f) { return f; },
      S::toConstr(v));
  EXPECT_EQ(elems(built), (std::vector<Int>{5, 6}));
  // A data type with constructors A and B, unrelated to the storable array.
  const auto otherType = [] {
    return Platform::mkDataType("Other", {Platform::Constr{"A", {}, Platform::Fixity::Prefix, {}},
                                          Platform::Constr{"B", {}, Platform::Fixity::Prefix, {}}});
  };
  // Constructor B of that type: a constructor the storable array's gunfold does not accept.
  const Platform::Constr second = Platform::mkConstr(otherType, "B", {}, Platform::Fixity::Prefix);
  // gunfold with that constructor raises the error "gunfold".
  const auto e = chains::raisedBy([&] {
    (void)S::gunfold<S::Vector<Int>>([](auto, const auto& make) { return make(std::vector<Int>{}); },
                                     [](const auto& f) { return f; }, second);
  });
  EXPECT_EQ(e.message(), "gunfold");
  // The chain has the generic module's error entry followed by the storable gunfold entry.
  EXPECT_EQ(chains::entriesOf(e.callStack()),
            (std::vector<Entry>{generic("error", 2657, 8, 2657, 13), storable("gunfold", 249, 18, 249, 27)}));
}

}  // namespace

}  // namespace storable_api_test
