// The readers: what they accept, what they refuse, and the memory they take.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "Heap.hpp"
#include "Support.hpp"

namespace decode_test {

namespace {

using namespace Data::IDX;
using Data::Binary::Input;
using Data::Binary::runGetOrFail;
using idxtest::bytes;
using idxtest::doubles;
using idxtest::ints;
using idxtest::lazy;
using idxtest::list;
using idxtest::sameData;
using Platform::Int;

// Infinity as a double. It is the expected value wherever a float or double element's bytes encode
// it.
constexpr double inf = std::numeric_limits<double>::infinity();

// Each input is a header followed by big-endian elements. The header is two bytes of any value, a
// type code, a dimension count and a four-byte big-endian size per dimension. The decoded value
// must match the expected one both on its own and with extra bytes after it.
TEST(IDXDecode, DataFiles) {
  struct Case {
    const char* what;
    std::string input;
    IDXData expected;
  };
  // The element count is the product of the sizes, and a product that is zero or negative reads no
  // element even when bytes follow. For example, 0xFFFFFFFE is the size -2; 65536^4 = 2^64 wraps
  // to 0; and 2^30·2^30·8 = 2^63 wraps below zero.
  const Case cases[] = {
      {"unsigned bytes", bytes({0, 0, 0x08, 1, 0, 0, 0, 2, 0x05, 0xFF}),
       IDXInts{IDXUnsignedByte, ints({2}), ints({5, 255})}},
      {"signed bytes", bytes({0, 0, 0x09, 1, 0, 0, 0, 2, 0x05, 0xFF}), IDXInts{IDXSignedByte, ints({2}), ints({5, -1})}},
      {"any leading bytes", bytes({0xFF, 0xFF, 0x08, 1, 0, 0, 0, 1, 0x07}),
       IDXInts{IDXUnsignedByte, ints({1}), ints({7})}},
      {"no dimensions hold one element", bytes({0, 0, 0x0C, 0, 0, 0, 0, 0x2A}), IDXInts{IDXInt, ints({}), ints({42})}},
      {"shorts sign-extend", bytes({0, 0, 0x0B, 1, 0, 0, 0, 1, 0x80, 0x00}), IDXInts{IDXShort, ints({1}), ints({-32768})}},
      {"ints sign-extend", bytes({0, 0, 0x0C, 1, 0, 0, 0, 1, 0x80, 0, 0, 1}),
       IDXInts{IDXInt, ints({1}), ints({-2147483647})}},
      {"floats widen", bytes({0, 0, 0x0D, 1, 0, 0, 0, 2, 0x7F, 0x80, 0, 0, 0x3D, 0xCC, 0xCC, 0xCD}),
       IDXDoubles{IDXFloat, ints({2}), doubles({inf, static_cast<double>(0.1f)})}},
      {"doubles", bytes({0, 0, 0x0E, 1, 0, 0, 0, 1, 0xC0, 0x04, 0, 0, 0, 0, 0, 0}),
       IDXDoubles{IDXDouble, ints({1}), doubles({-2.5})}},
      {"a size of zero", bytes({0, 0, 0x08, 2, 0, 0, 0, 3, 0, 0, 0, 0, 9, 9}),
       IDXInts{IDXUnsignedByte, ints({3, 0}), ints({})}},
      {"a negative size", bytes({0, 0, 0x08, 1, 0xFF, 0xFF, 0xFF, 0xFE, 9}),
       IDXInts{IDXUnsignedByte, ints({-2}), ints({})}},
      {"sizes whose product wraps to zero",
       bytes({0, 0, 0x08, 4, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 9}),
       IDXInts{IDXUnsignedByte, ints({65536, 65536, 65536, 65536}), ints({})}},
      {"sizes whose product wraps below zero",
       bytes({0, 0, 0x08, 3, 0x40, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 8, 9}),
       IDXInts{IDXUnsignedByte, ints({1 << 30, 1 << 30, 8}), ints({})}},
  };
  for (const Case& c : cases) {
    // decodeIDX reads the whole input and gives an empty optional when it fails. A success
    // therefore says nothing about how many bytes were left over, which is why runGetOrFail is
    // used next.
    const auto got = decodeIDX(lazy(c.input));
    ASSERT_TRUE(got.has_value()) << c.what;
    EXPECT_TRUE(sameData(*got, c.expected)) << c.what << ": " << Platform::show(*got);
    // Trailing bytes are neither read nor a failure.
    const auto r = runGetOrFail(Internal::getData, lazy(c.input + "trailing"));
    ASSERT_TRUE(r.value.has_value()) << c.what;
    EXPECT_TRUE(sameData(*r.value, c.expected)) << c.what;
  }
}

// The reader consumes 4 header bytes, 4 for the single size of 1 and 4 for one int, so 12. The two
// bytes after that are left unread.
TEST(IDXDecode, ConsumesExactlyTheValue) {
  EXPECT_EQ(runGetOrFail(Internal::getData, lazy(bytes({0, 0, 0x0C, 1, 0, 0, 0, 1, 1, 2, 3, 4, 5, 6}))).consumed, 12);
  // A wrapped product reads no element.
  EXPECT_EQ(runGetOrFail(Internal::getData, lazy(bytes({0, 0, 8, 1, 0xFF, 0xFF, 0xFF, 0xFF, 7}))).consumed, 8);
  // getLabels reads the same bytes (size 0xFFFFFFFF, that is -1) and, like getData, reads no label
  // for a non-positive count. It therefore also stops after the 8 header bytes.
  const auto labels = runGetOrFail(Internal::getLabels, lazy(bytes({0, 0, 8, 1, 0xFF, 0xFF, 0xFF, 0xFF, 7})));
  ASSERT_TRUE(labels.value.has_value());
  EXPECT_EQ(labels.value->labels.length(), 0);
  EXPECT_EQ(labels.consumed, 8);
}

TEST(IDXDecode, Failures) {
  // A failure consumes the input up to the field that fails: the bytes of an
  // incomplete field are left over, however the input is chunked.
  struct Case {
    const char* what;
    std::string input;
    std::string message;
    Int consumed;
  };
  // consumed is where the failing field starts. In "content one byte short", 8 header bytes and
  // the first two-byte short are read, and the failure comes at 10 with one stray byte left. The
  // four header fields are one byte each, so "one byte" and "no type" consume 1 and 2. A bad type
  // code stops at 3, just past the type byte.
  const Case cases[] = {
      {"empty", "", "not enough bytes", 0},
      {"one byte", bytes({0}), "not enough bytes", 1},
      {"no type", bytes({0, 0}), "not enough bytes", 2},
      {"no count", bytes({0, 0, 0x08}), "not enough bytes", 3},
      {"no element for no dimensions", bytes({0, 0, 0x0C, 0}), "not enough bytes", 4},
      {"an element cut short", bytes({0, 0, 0x0C, 0, 1, 2, 3}), "not enough bytes", 4},
      {"a size cut short", bytes({0, 0, 0x08, 1, 0, 0, 0}), "not enough bytes", 4},
      {"content one byte short", bytes({0, 0, 0x0B, 1, 0, 0, 0, 2, 1, 2, 3}), "not enough bytes", 10},
      {"type code 0A", bytes({0, 0, 0x0A, 1}), "Unrecognized IDX content type: 10", 3},
      {"type code 00", bytes({0, 0, 0x00}), "Unrecognized IDX content type: 0", 3},
      {"type code FF", bytes({0, 0, 0xFF, 0, 0}), "Unrecognized IDX content type: 255", 3},
      {"type code 07", bytes({0, 0, 0x07}), "Unrecognized IDX content type: 7", 3},
  };
  for (const Case& c : cases) {
    // Each input is tried whole and again split into one-byte chunks. A field that spans chunks
    // must still count as consumed only once it is complete.
    for (const auto& input : {lazy(c.input), idxtest::chunked(c.input, std::vector<std::size_t>(c.input.size(), 1))}) {
      const auto r = runGetOrFail(Internal::getData, input);
      EXPECT_FALSE(r.value.has_value()) << c.what;
      EXPECT_EQ(r.failure, c.message) << c.what;
      EXPECT_EQ(r.consumed, c.consumed) << c.what;
      // The whole-input reader must refuse exactly the inputs that getData fails on.
      EXPECT_FALSE(decodeIDX(input).has_value()) << c.what;
    }
  }
  // getLabels reads its first four bytes as a single field whatever their value. The count of 3
  // finds only two labels, so both labels and the 8 header bytes are consumed, giving 10.
  const auto shortLabels = runGetOrFail(Internal::getLabels, lazy(bytes({1, 2, 3, 4, 0, 0, 0, 3, 1, 2})));
  EXPECT_EQ(shortLabels.failure, "not enough bytes");
  EXPECT_EQ(shortLabels.consumed, 10);
  // The count is cut after two of its bytes, so only the four-byte header field counts as
  // consumed.
  const auto shortCount = runGetOrFail(Internal::getLabels, lazy(bytes({0, 0, 8, 1, 0, 0})));
  EXPECT_EQ(shortCount.failure, "not enough bytes");
  EXPECT_EQ(shortCount.consumed, 4);
  EXPECT_FALSE(decodeIDXLabels(lazy(bytes({0, 0, 8, 1, 0, 0}))).has_value());
  // Every type code: the six assigned ones read a one-element file, every
  // other one fails with its value in decimal, after the type byte.
  const std::string element(8, '\1');
  for (int code = 0; code < 256; ++code) {
    // The accepted codes are 0x08, 0x09 and 0x0B through 0x0E; 0x0A falls in the gap.
    const bool assigned = code == 0x08 || code == 0x09 || (code >= 0x0B && code <= 0x0E);
    // A dimension count of zero means each accepted code reads exactly one element from `element`.
    const auto r = runGetOrFail(Internal::getData, lazy(bytes({0, 0, code, 0}) + element));
    EXPECT_EQ(r.value.has_value(), assigned) << code;
    EXPECT_EQ(r.failure, assigned ? "" : "Unrecognized IDX content type: " + std::to_string(code)) << code;
    if (!assigned) {
      EXPECT_EQ(r.consumed, 3) << code;
    }
  }
}

TEST(IDXDecode, AFileCutShortAtAnyByteFailsAtTheFieldItCuts) {
  // Every prefix of a file: "not enough bytes", having consumed the fields
  // before the one the cut falls in, however the bytes are chunked.
  struct Case {
    const char* what;
    std::string file;
    std::vector<Int> fieldStarts;  // ascending; the file's length ends the last
    bool labels;
  };
  // In the unsigned-bytes file, fields start at 0–3 (the one-byte header fields), 4 and 8 (the two
  // sizes), and 12 and 13 (the two elements). A cut at 10 falls inside the second size, so 8 is
  // consumed. The labels reader takes its header as one four-byte field, hence its starts 0, 4, 8.
  const Case cases[] = {
      {"unsigned bytes", bytes({0, 0, 0x08, 2, 0, 0, 0, 1, 0, 0, 0, 2, 7, 8}), {0, 1, 2, 3, 4, 8, 12, 13}, false},
      {"shorts", bytes({0, 0, 0x0B, 1, 0, 0, 0, 2, 1, 2, 3, 4}), {0, 1, 2, 3, 4, 8, 10}, false},
      {"ints, no dimensions", bytes({0, 0, 0x0C, 0, 1, 2, 3, 4}), {0, 1, 2, 3, 4}, false},
      {"floats", bytes({0, 0, 0x0D, 1, 0, 0, 0, 2, 0x3F, 0x80, 0, 0, 0x40, 0, 0, 0}), {0, 1, 2, 3, 4, 8, 12}, false},
      {"doubles", bytes({0, 0, 0x0E, 1, 0, 0, 0, 1, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0}), {0, 1, 2, 3, 4, 8}, false},
      {"labels", bytes({0, 0, 8, 1, 0, 0, 0, 3, 5, 6, 7}), {0, 4, 8, 9, 10}, true},
  };
  for (const Case& c : cases) {
    for (std::size_t cut = 0; cut < c.file.size(); ++cut) {
      const std::string part = c.file.substr(0, cut);
      // start ends up as the last field start not past the cut. A field starting exactly at the
      // cut has no bytes read, so everything before it was consumed.
      Int start = 0;
      for (Int f : c.fieldStarts)
        if (f <= static_cast<Int>(cut)) start = f;
      for (const auto& input : {lazy(part), idxtest::chunked(part, std::vector<std::size_t>(part.size(), 1))}) {
        // The length of what is read, so both readers give one result type.
        const auto r = c.labels ? runGetOrFail([](Input& in) { return Internal::getLabels(in).labels.length(); }, input)
                                : runGetOrFail([](Input& in) { return idxDimensions(Internal::getData(in)).length(); },
                                               input);
        EXPECT_FALSE(r.value.has_value()) << c.what << " cut at " << cut;
        EXPECT_EQ(r.failure, "not enough bytes") << c.what << " cut at " << cut;
        EXPECT_EQ(r.consumed, start) << c.what << " cut at " << cut;
      }
      // Only the reader matching the file's kind is asked, and it must refuse every prefix.
      EXPECT_FALSE(c.labels ? decodeIDXLabels(lazy(part)).has_value() : decodeIDX(lazy(part)).has_value()) << c.what;
    }
    // The uncut file decodes, so each failure above comes from the cut alone.
    EXPECT_TRUE(c.labels ? decodeIDXLabels(lazy(c.file)).has_value() : decodeIDX(lazy(c.file)).has_value()) << c.what;
  }
}

// The first four bytes are not checked. The next four are the count 3, and labels are unsigned
// bytes, so 0xFF reads as 255. The trailing 0x99 is past the count and is ignored.
TEST(IDXDecode, LabelFilesAcceptAnyHeader) {
  for (const std::string& header : {bytes({0, 0, 8, 1}), bytes({0xDE, 0xAD, 0xBE, 0xEF})}) {
    const auto l = decodeIDXLabels(lazy(header + bytes({0, 0, 0, 3, 0x03, 0x01, 0xFF, 0x99})));
    ASSERT_TRUE(l.has_value());
    EXPECT_EQ(list(l->labels), (std::vector<Int>{3, 1, 255}));
  }
}

TEST(IDXDecode, FieldsAndElementsMayStraddleChunks) {
  // The file holds the sizes 1 and 3, then three doubles: 1.0, -2.5 and infinity.
  const std::string file = bytes({0, 0, 0x0E, 2, 0, 0, 0, 1, 0, 0, 0, 3, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0, 0xC0, 0x04,
                                  0, 0, 0, 0, 0, 0, 0x7F, 0xF0, 0, 0, 0, 0, 0, 0});
  const IDXData expected = IDXDoubles{IDXDouble, ints({1, 3}), doubles({1.0, -2.5, inf})};
  // Chunk sizes 1 through 9 put boundaries inside every four-byte header field and every
  // eight-byte element.
  for (std::size_t k = 1; k <= 9; ++k) {
    const auto got = decodeIDX(idxtest::chunked(file, std::vector<std::size_t>(file.size(), k)));
    ASSERT_TRUE(got.has_value()) << k;
    EXPECT_TRUE(sameData(*got, expected)) << k;
  }
}

// A source that hands out the given bytes in chunks of `step` and records
// the most heap the process held while the decoder asked for more.
class MeteredSource final : public Data::Binary::Source {
 public:
  MeteredSource(std::string bytes, std::size_t step) : bytes_(std::move(bytes)), step_(step) {}
  Data::Binary::Bytes next() override {
    // The heap is sampled before each chunk is handed out, so peak_ is the largest heap seen
    // whenever the decoder asked for more input.
    peak_ = std::max(peak_, heap::liveHeapBytes());
    // An empty Bytes is what this source returns once every byte has gone out.
    if (at_ >= bytes_.size()) return {};
    // The last chunk is shorter than step when the length is not a multiple of it.
    const std::size_t k = std::min(step_, bytes_.size() - at_);
    at_ += k;
    return Data::Binary::Bytes(reinterpret_cast<const unsigned char*>(bytes_.data()) + at_ - k, k);
  }
  // It is public so the test can read it after decoding.
  std::size_t peak_ = 0;

 private:
  std::string bytes_;
  std::size_t step_;
  // Offset of the next byte to hand out; it only grows.
  std::size_t at_ = 0;
};

TEST(IDXDecode, HostileHeadersFailWithoutAllocatingTheirClaims) {
  // 2^62 one-byte elements claimed by a 30-byte file; 2^30 eight-byte ones
  // by a file of 64 KiB.
  struct Case {
    std::string header;
    std::size_t contentBytes;
  };
  // The first header claims sizes 2^30, 2^30 and 4, a product of 2^62, with 14 content bytes
  // behind it. The second claims its product of doubles with 64 KiB behind it. Both must fail for
  // lack of bytes rather than allocate what they claim.
  const Case cases[] = {
      {bytes({0, 0, 0x08, 3, 0x40, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 4}), 14},
      {bytes({0, 0, 0x0E, 2, 0, 0, 0x40, 0, 0, 0, 0x40, 0}), 1 << 16},
  };
  for (const Case& c : cases) {
    const std::string input = c.header + std::string(c.contentBytes, '\1');
    // Chunks of 7 split fields, 4096 gives mid-sized chunks, and the full size hands over
    // everything at once.
    for (std::size_t step : {std::size_t{7}, std::size_t{4096}, input.size()}) {
      MeteredSource source(input, step);
      // Baseline live heap, so that only what the decode adds is measured.
      const std::size_t before = heap::liveHeapBytes();
      const auto r = runGetOrFail(Internal::getData, source);
      EXPECT_EQ(r.failure, "not enough bytes");
      // At most about twice the elements read, 8 bytes each, and slack.
      EXPECT_LT(source.peak_ - std::min(source.peak_, before), 16 * c.contentBytes + (64 << 10)) << step;
    }
  }
  // 2^30·2^30 = 2^60 one-byte elements are claimed, with only 18 bytes present.
  EXPECT_FALSE(decodeIDX(lazy(bytes({0, 0, 0x08, 2, 0x40, 0, 0, 0, 0x40, 0, 0, 0}) + std::string(18, '\0')))
                   .has_value());
  // A label count of 0x7FFFFFFF is claimed, with two labels present.
  EXPECT_FALSE(decodeIDXLabels(lazy(bytes({0, 0, 8, 1, 0x7F, 0xFF, 0xFF, 0xFF, 1, 2}))).has_value());
}

TEST(IDXDecode, PiecesOfFiveHundredKeepFileOrder) {
  // The generic route: buildIntResult over readContent in pieces of 500.
  for (Int n : {Int{0}, Int{1}, Int{499}, Int{500}, Int{501}, Int{1000}, Int{1234}}) {
    std::string content;
    // Each short is i written big-endian with the high byte masked to seven bits. Every value up
    // to 1234 is then positive and reads back as i.
    for (Int i = 0; i < n; ++i) content += bytes({static_cast<int>((i >> 8) & 0x7F), static_cast<int>(i & 0xFF)});
    // Reads n elements with getInt16 and wraps them as IDXShort content with dimensions [n].
    const auto get = Internal::buildIntResult(n, IDXShort, ints({n}), Data::Binary::getInt16);
    // The content is followed by "xy", which must stay unread: consumed equals 2n exactly.
    const auto r = runGetOrFail(get, idxtest::chunked(content + "xy", {3, 1000, 1}));
    ASSERT_TRUE(r.value.has_value()) << n;
    const auto got = list(r.value->ints()->content);
    ASSERT_EQ(got.size(), static_cast<std::size_t>(n));
    for (Int i = 0; i < n; ++i) ASSERT_EQ(got[static_cast<std::size_t>(i)], i) << n;
    EXPECT_EQ(r.consumed, 2 * n);
    // The specialised reader of the same file agrees.
    const auto fast = decodeIDX(lazy(bytes({0, 0, 0x0B, 1, 0, 0, static_cast<int>(n >> 8), static_cast<int>(n & 0xFF)}) + content));
    ASSERT_TRUE(fast.has_value());
    EXPECT_TRUE(sameData(*fast, *r.value)) << n;
  }
  // getFloat reads four bytes and the result widens them to doubles: 0x7F800000 gives infinity and
  // 0xBF800000 gives -1.
  const auto floats = Internal::buildDoubleResult(2, IDXFloat, ints({2}), Data::Binary::getFloat);
  const auto r = runGetOrFail(floats, lazy(bytes({0x7F, 0x80, 0, 0, 0xBF, 0x80, 0, 0})));
  ASSERT_TRUE(r.value.has_value());
  EXPECT_EQ(list(r.value->doubles()->content), (std::vector<double>{inf, -1.0}));
}

TEST(IDXDecode, EveryElementTypeAgreesWithTheElementByElementRoute) {
  // The readers convert many elements a step (and write large results past
  // the caches); the generic route reads one element at a time. Lengths
  // around a step, and one past the size where streaming starts.
  struct Kind {
    IDXContentType type;
    int code, width;
  };
  const Kind kinds[] = {{IDXUnsignedByte, 0x08, 1}, {IDXSignedByte, 0x09, 1}, {IDXShort, 0x0B, 2},
                        {IDXInt, 0x0C, 4},          {IDXFloat, 0x0D, 4},      {IDXDouble, 0x0E, 8}};
  // One seed runs across all kinds and lengths, so no two contents are the same bytes.
  std::uint64_t seed = 7;
  for (const Kind& k : kinds)
    for (Int n : {Int{1}, Int{15}, Int{16}, Int{17}, Int{47}, (Int{1} << 20) + 3}) {
      std::string content;
      for (Int i = 0; i < n * k.width; ++i) {
        // A 64-bit linear congruential step wrapping modulo 2^64. Its top byte becomes each
        // content byte.
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        content += static_cast<char>(seed >> 56);
      }
      // The four big-endian bytes of n. The largest n here, 2^20 + 3, needs only three of them.
      const std::string header = bytes({0, 0, k.code, 1, static_cast<int>(n >> 24), static_cast<int>((n >> 16) & 0xFF),
                                        static_cast<int>((n >> 8) & 0xFF), static_cast<int>(n & 0xFF)});
      // The reference result comes from the element-at-a-time route. Each getter matches its
      // type's width and signedness.
      const auto slow = [&]() -> std::optional<IDXData> {
        const auto ds = ints({n});
        switch (k.type) {
          case IDXUnsignedByte: return runGetOrFail(Internal::buildIntResult(n, k.type, ds, Data::Binary::getWord8), lazy(content)).value;
          case IDXSignedByte: return runGetOrFail(Internal::buildIntResult(n, k.type, ds, Data::Binary::getInt8), lazy(content)).value;
          case IDXShort: return runGetOrFail(Internal::buildIntResult(n, k.type, ds, Data::Binary::getInt16), lazy(content)).value;
          case IDXInt: return runGetOrFail(Internal::buildIntResult(n, k.type, ds, Data::Binary::getInt32), lazy(content)).value;
          case IDXFloat: return runGetOrFail(Internal::buildDoubleResult(n, k.type, ds, Data::Binary::getFloat), lazy(content)).value;
          case IDXDouble: return runGetOrFail(Internal::buildDoubleResult(n, k.type, ds, Data::Binary::getDouble), lazy(content)).value;
        }
        // Unreached for the six kinds above. It gives the lambda a return on every path.
        return std::nullopt;
      }();
      ASSERT_TRUE(slow.has_value());
      // Chunks of 9, 37, 1001 and 3 bytes cut elements of every width at varying offsets.
      for (const auto& input : {lazy(header + content), idxtest::chunked(header + content, {9, 37, 1001, 3})}) {
        const auto fast = decodeIDX(input);
        ASSERT_TRUE(fast.has_value()) << k.code << ' ' << n;
        EXPECT_TRUE(sameData(*fast, *slow)) << k.code << ' ' << n;
      }
    }
}

TEST(IDXDecode, LargeResultsConvertedInPartsKeepEveryElementInPlace) {
  // Results of tens of MiB are converted in parts on several threads; a part
  // written at the wrong place, or one left out, shows as a wrong element. The
  // content is pseudo-random, so no part repeats another.
  struct Case {
    int code, width;
    bool isSigned;
    Int n;
  };
  // A page is 2^18 eight-byte elements. When the elements divide into whole
  // pages per part with a few left over (2, 3 or 4 parts), those last few
  // belong to the last part too.
  constexpr Int page = Int{1} << 18;
  // The first two cases are 12 Mi + 5 bytes and 8 Mi + 3 ints. The last three are 24, 36 and 48
  // pages of bytes with 1, 2 and 3 left over, so each leaves a remainder for its last part.
  const Case cases[] = {{0x08, 1, false, 3 * (Int{1} << 22) + 5},
                        {0x0C, 4, true, (Int{1} << 23) + 3},
                        {0x08, 1, false, 2 * 12 * page + 1},
                        {0x09, 1, true, 3 * 12 * page + 2},
                        {0x08, 1, false, 4 * 12 * page + 3}};
  std::uint64_t seed = 11;
  for (const Case& c : cases) {
    std::string input = bytes({0, 0, c.code, 1, static_cast<int>(c.n >> 24), static_cast<int>((c.n >> 16) & 0xFF),
                               static_cast<int>((c.n >> 8) & 0xFF), static_cast<int>(c.n & 0xFF)});
    const std::size_t header = input.size();
    // Room for n·width content bytes after the 8-byte header.
    input.resize(header + static_cast<std::size_t>(c.n * c.width));
    for (std::size_t i = header; i < input.size(); ++i) {
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      input[i] = static_cast<char>(seed >> 56);
    }
    const auto d = decodeIDX(lazy(input));
    ASSERT_TRUE(d.has_value()) << c.code;
    const UVector<Int>& got = d->ints()->content;
    ASSERT_EQ(got.length(), c.n);
    const auto* p = reinterpret_cast<const unsigned char*>(input.data() + header);
    for (Int i = 0; i < c.n; ++i) {
      std::uint64_t w = 0;
      // The expected element is assembled big-endian from its width's bytes.
      for (int b = 0; b < c.width; ++b) w = w << 8 | p[i * c.width + b];
      const int unused = 64 - 8 * c.width;
      // Signed types shift the element's top bit up to bit 63 and back down. For example, width 1
      // and byte 0xFF give 56 unused bits, and (0xFF << 56) >> 56 is -1.
      const Int want = c.isSigned ? static_cast<Int>(w << unused) >> unused : static_cast<Int>(w);
      ASSERT_EQ(got.data()[i], want) << c.code << " at " << i;
    }
  }
}

TEST(IDXDecode, ReadContentPieceSizes) {
  // The element reader is getInt8, converted to Int by the lambda.
  const auto reader = Internal::pieceReader<Int>(Data::Binary::getInt8, [](std::int8_t x) { return x; });
  const std::string input = bytes({1, 2, 3, 4, 5, 6, 7});
  struct Case {
    Int pieceSize, count;
    std::vector<Int> expected;
  };
  // Seven elements in pieces of 3 read as 3 + 3 + 1, and six as two whole pieces. A piece of 10
  // with a count of 4 reads one short piece. A negative count or a negative piece size reads
  // nothing.
  const Case cases[] = {
      {3, 7, {1, 2, 3, 4, 5, 6, 7}}, {3, 6, {1, 2, 3, 4, 5, 6}}, {10, 4, {1, 2, 3, 4}},
      {3, -5, {}},                   {-2, 5, {}},                {-2, -7, {}},
  };
  for (const Case& c : cases) {
    const auto r = runGetOrFail(Internal::readContent<Int>(reader, c.pieceSize, c.count), lazy(input));
    ASSERT_TRUE(r.value.has_value()) << c.pieceSize << ' ' << c.count;
    EXPECT_EQ(list(*r.value), c.expected) << c.pieceSize << ' ' << c.count;
  }
  // A piece size of 0 is a clean error, not a trap; with nothing to read it
  // is never divided by.
  try {
    (void)runGetOrFail(Internal::readContent<Int>(reader, 0, 3), lazy(input));
    FAIL() << "no error";
  } catch (const Platform::Error& e) {
    EXPECT_EQ(e.message(), "divide by zero");
  }
  // With a count of 0, the piece size of 0 is never used and the result is empty.
  EXPECT_EQ(runGetOrFail(Internal::readContent<Int>(reader, 0, 0), lazy(input)).value->length(), 0);
  // A huge piece is not allocated before its elements arrive.
  EXPECT_EQ(runGetOrFail(Internal::readContent<Int>(reader, Int{1} << 62, Int{1} << 61), lazy(input)).failure,
            "not enough bytes");
}

}  // namespace

}  // namespace decode_test
