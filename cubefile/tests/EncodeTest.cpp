// The writers, byte for byte, and the values they refuse.
#include <gtest/gtest.h>

#include <limits>
#include <new>
#include <string>
#include <vector>

#include "AllocCount.hpp"
#include "Chains.hpp"
#include "Support.hpp"

namespace encode_test {

namespace {

using namespace Data::IDX;
using idxtest::bytes;
using idxtest::doubles;
using idxtest::ints;
using Platform::Int;

// Joins the ByteString's chunks into one string for comparison.
std::string encoded(const IDXData& d) { return encodeIDX(d).toStrict(); }

// The header bytes match the reader's format: 0, 0, the type code, the dimension count and
// four-byte big-endian sizes, followed by big-endian elements at the type's width.
TEST(IDXEncode, DataFilesByteForByte) {
  struct Case {
    const char* what;
    IDXData value;
    std::string expected;
  };
  // Integers keep their low bits. 300 is 0x12C and writes 0x2C; -1 writes 0xFF; 70000 is 0x11170
  // and writes 0x1170. The last case writes no element, so integer content under a floating type
  // is not refused there, unlike the one-element refusal case further on.
  const Case cases[] = {
      {"shorts", IDXInts{IDXShort, ints({2}), ints({1, -1})},
       bytes({0, 0, 0x0B, 1, 0, 0, 0, 2, 0x00, 0x01, 0xFF, 0xFF})},
      {"unsigned bytes keep their low bits", IDXInts{IDXUnsignedByte, ints({3}), ints({300, -1, 7})},
       bytes({0, 0, 0x08, 1, 0, 0, 0, 3, 0x2C, 0xFF, 0x07})},
      {"signed bytes", IDXInts{IDXSignedByte, ints({2}), ints({-128, 127})},
       bytes({0, 0, 0x09, 1, 0, 0, 0, 2, 0x80, 0x7F})},
      {"a short keeps its low 16 bits", IDXInts{IDXShort, ints({1}), ints({70000})},
       bytes({0, 0, 0x0B, 1, 0, 0, 0, 1, 0x11, 0x70})},
      {"ints", IDXInts{IDXInt, ints({2}), ints({-2, 0x12345678})},
       bytes({0, 0, 0x0C, 1, 0, 0, 0, 2, 0xFF, 0xFF, 0xFF, 0xFE, 0x12, 0x34, 0x56, 0x78})},
      {"no dimensions, one element", IDXInts{IDXInt, ints({}), ints({42})}, bytes({0, 0, 0x0C, 0, 0, 0, 0, 42})},
      {"floats round and overflow to infinity",
       IDXDoubles{IDXFloat, ints({3}), doubles({0.1, 1e40, -1e40})},
       bytes({0, 0, 0x0D, 1, 0, 0, 0, 3, 0x3D, 0xCC, 0xCC, 0xCD, 0x7F, 0x80, 0, 0, 0xFF, 0x80, 0, 0})},
      {"doubles", IDXDoubles{IDXDouble, ints({2}), doubles({1.0, -2.5})},
       bytes({0, 0, 0x0E, 1, 0, 0, 0, 2, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0, 0xC0, 0x04, 0, 0, 0, 0, 0, 0})},
      {"two dimensions", IDXInts{IDXUnsignedByte, ints({2, 1}), ints({1, 2})},
       bytes({0, 0, 0x08, 2, 0, 0, 0, 2, 0, 0, 0, 1, 1, 2})},
      {"an empty data set of the other kind", IDXInts{IDXDouble, ints({0}), ints({})},
       bytes({0, 0, 0x0E, 1, 0, 0, 0, 0})},
  };
  for (const Case& c : cases) EXPECT_EQ(encoded(c.value), c.expected) << c.what;
}

// 0x1.fffffep127 is the largest finite float. 0x1.ffffffp127 lies halfway between it and 2^128.
TEST(IDXEncode, FloatRoundingAtTheEdgeOfTheSingleRange) {
  // The largest float stays; from the halfway point to 2^128 on it rounds up
  // to infinity.
  const std::string big = encoded(IDXDoubles{IDXFloat, ints({2}), doubles({0x1.fffffep127, 0x1.ffffffp127})});
  // Skips 8 bytes: the 4-byte header and the single size.
  EXPECT_EQ(big.substr(8), bytes({0x7F, 0x7F, 0xFF, 0xFF, 0x7F, 0x80, 0, 0}));
}

TEST(IDXEncode, LabelFilesByteForByte) {
  // A label file is always written as type 0x08 with one dimension. 257 keeps its low byte 0x01,
  // and -1 becomes 0xFF.
  EXPECT_EQ(encodeIDXLabels(IDXLabels{ints({3, 257, -1})}).toStrict(),
            bytes({0, 0, 0x08, 0x01, 0, 0, 0, 3, 0x03, 0x01, 0xFF}));
  EXPECT_EQ(encodeIDXLabels(IDXLabels{ints({})}).toStrict(), bytes({0, 0, 0x08, 0x01, 0, 0, 0, 0}));
}

// putList writes an 8-byte big-endian count and then each element's own put. take hands back only
// the bytes since the last take, so each check sees one list.
TEST(IDXEncode, ListsCountTheirElementsFirst) {
  Data::Binary::Builder b;
  Data::Binary::putList(std::vector<IDXContentType>{IDXUnsignedByte, IDXDouble}, b);
  EXPECT_EQ(b.take(), bytes({0, 0, 0, 0, 0, 0, 0, 2, 0x08, 0x0E}));
  Data::Binary::putList(std::vector<IDXContentType>{}, b);
  EXPECT_EQ(b.take(), std::string(8, '\0'));
  Data::Binary::putList(std::vector<IDXLabels>{IDXLabels{ints({5})}}, b);
  // A label set inside a list is written as a whole label file.
  EXPECT_EQ(b.take(), bytes({0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 8, 1, 0, 0, 0, 1, 5}));
}

// Element writers for the other kind of type raise before writing: putIntegral raises with a call
// stack, and putReal raises a pattern-match failure with none.
TEST(IDXEncode, ElementWritersOfTheWrongKindFail) {
  Data::Binary::Builder b;
  try {
    Internal::putIntegral(IDXDouble, 1, b);
    FAIL() << "no error";
  } catch (const Platform::Error& e) {
    EXPECT_EQ(e.message(), "IDX.putIntegral IDXDouble");
    EXPECT_EQ(chains::entriesOf(e.callStack()),
              (std::vector<chains::Entry>{
                  {"error", "cubefile-0.1.0.0", "Data.IDX.Internal", "src/Data/IDX/Internal", 238, 33, 238, 38}}));
  }
  try {
    Internal::putReal(IDXInt, 1.0, b);
    FAIL() << "no error";
  } catch (const Platform::Error& e) {
    EXPECT_EQ(e.message(), "src/Data/IDX/Internal:(242,1)-(243,71): Non-exhaustive patterns in function putReal");
    EXPECT_TRUE(e.callStack().empty());
  }
  // Neither failed call left a byte in the builder.
  EXPECT_EQ(b.take(), "");
  Internal::putIntegral(IDXShort, -2, b);
  Internal::putReal(IDXFloat, 1.0, b);
  // -2 as a short is FF FE, and 1.0 as a float is 3F 80 00 00.
  EXPECT_EQ(b.take(), bytes({0xFF, 0xFE, 0x3F, 0x80, 0, 0}));
}

// What encodeIDX raises for d, at the call; "" when it raises nothing.
std::string refusal(const IDXData& d) {
  try {
    (void)encodeIDX(d);
  } catch (const Platform::Error& e) {
    // Only the message is returned, so the cases compare refusals as text.
    return e.message();
  }
  return "";
}

TEST(IDXEncode, ValuesThatWouldNotReadBackAreRefusedBeforeAnyByte) {
  // 256 sizes of 1, one more than a header's one-byte dimension count can hold.
  std::vector<Int> many(256, 1);
  struct Case {
    const char* what;
    IDXData value;
    std::string message;
  };
  // Element counts are checked against the product of the sizes computed with wraparound. Three
  // sizes of 2^31 - 1 wrap to a product that is not 1, so one element is refused. A later size of
  // 0 makes the product 0, so no content fits. -1·-2 = 2 takes two elements, and -2^31·-2^31·4 =
  // 2^64 wraps to 0.
  const Case cases[] = {
      {"256 dimensions", IDXInts{IDXUnsignedByte, idxtest::arr(many), ints({1})},
       "IDX.put: more than 255 dimensions: 256"},
      {"a size beyond 32 bits", IDXInts{IDXUnsignedByte, ints({Int{1} << 31}), ints({})},
       "IDX.put: dimension size out of range: 2147483648"},
      {"a size below 32 bits", IDXInts{IDXUnsignedByte, ints({-(Int{1} << 31) - 1}), ints({})},
       "IDX.put: dimension size out of range: -2147483649"},
      {"content for a negative size", IDXInts{IDXUnsignedByte, ints({-2}), ints({7})},
       "IDX.put: 1 elements for the dimensions [-2]"},
      {"short content", IDXInts{IDXUnsignedByte, ints({2, 2}), ints({1, 2, 3})},
       "IDX.put: 3 elements for the dimensions [2,2]"},
      {"long content", IDXDoubles{IDXDouble, ints({1}), doubles({1, 2})},
       "IDX.put: 2 elements for the dimensions [1]"},
      {"no dimensions, no content", IDXInts{IDXUnsignedByte, ints({}), ints({})},
       "IDX.put: 0 elements for the dimensions []"},
      {"a product beyond Int", IDXInts{IDXUnsignedByte, ints({0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF}), ints({1})},
       "IDX.put: 1 elements for the dimensions [2147483647,2147483647,2147483647]"},
      {"integral content of a floating type", IDXInts{IDXDouble, ints({1}), ints({1})}, "IDX.putIntegral IDXDouble"},
      {"floating content of an integral type", IDXDoubles{IDXInt, ints({1}), doubles({1})},
       "src/Data/IDX/Internal:(242,1)-(243,71): Non-exhaustive patterns in function putReal"},
      {"fitting", IDXInts{IDXUnsignedByte, idxtest::arr(std::vector<Int>(255, 1)), ints({9})}, ""},
      {"a zero size after a product beyond Int",
       IDXInts{IDXUnsignedByte, ints({0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0}), ints({})}, ""},
      // Shapes a reader accepts from a file: they read back as they are.
      {"a negative size, no content", IDXInts{IDXUnsignedByte, ints({-2}), ints({})}, ""},
      {"two negative sizes whose product is positive", IDXInts{IDXShort, ints({-1, -2}), ints({5, 6})}, ""},
      {"sizes whose product wraps to zero", IDXInts{IDXInt, ints({-(Int{1} << 31), -(Int{1} << 31), 4}), ints({})},
       ""},
  };
  for (const Case& c : cases) EXPECT_EQ(refusal(c.value), c.message) << c.what;
}

TEST(IDXEncode, TooManyLabelsAreRefused) {
  // The count is checked before any label is read, so a length alone shows it.
  const UVector<Int> one = ints({1});
  // The length of 2^31 is one past the largest signed 32-bit count. It stands over storage for a
  // single label, so the refusal can only come from the length.
  const UVector<Int> claimed(0, Int{1} << 31, one.byteArray());
  try {
    (void)encodeIDXLabels(IDXLabels{claimed});
    FAIL() << "no error";
  } catch (const Platform::Error& e) {
    EXPECT_EQ(e.message(), "IDX.put: too many labels: 2147483648");
  }
}

TEST(IDXEncode, LargeOutputComesInChunksThatJoinToThePutBytes) {
  std::vector<Int> xs(200000);
  // The products are computed in size_t and then cast to Int. Every one of them is below 2^31.
  for (std::size_t i = 0; i < xs.size(); ++i) xs[i] = static_cast<Int>(i * 7919);
  const IDXData d = IDXInts{IDXInt, ints({400, 500}), idxtest::arr(xs)};
  // The data is 200000 four-byte ints. Out must have at least a second chunk, and the joined
  // chunks must equal one put into a Builder.
  const ByteString out = encodeIDX(d);
  ASSERT_NE(out.chunk(1), nullptr);
  Data::Binary::Builder b;
  Data::Binary::put(d, b);
  const std::string whole = b.take();
  EXPECT_EQ(out.toStrict(), whole);
  // 4 header bytes, 8 for the two sizes and 4 per element.
  EXPECT_EQ(whole.size(), 4u + 8u + 4u * xs.size());
}


// A chunk that is produced but cannot be kept (memory for it runs out) is not
// skipped over: the producer has moved past it, so the bytes raise that
// failure again wherever they are read past the chunks kept, and never run
// the producer again to hand out the chunk after it in its place.
TEST(IDXEncode, AChunkThatCannotBeKeptFailsTheBytesPastIt) {
  // Counts producer calls, to show that a failed chunk never runs the producer again.
  int runs = 0;
  const ByteString out = ByteString::fromProducer([&runs](std::string& c) {
    // Each chunk is 3 bytes of one letter, cycling through a–z, so chunks can be told apart by
    // content.
    c.assign(3, static_cast<char>('a' + runs % 26));
    return ++runs < 1000;
  });
  // Short chunks allocate nothing of their own: the one allocation a chunk
  // can need is the room to keep it.
  std::string kept;
  Int failed = -1;
  for (Int i = 0; i < 1000 && failed < 0; ++i) {
    // The armed state is set only around the chunk call and reset to 0 before anything else
    // allocates, including the append to kept and the assertions.
    alloccount::failAllocation(1);
    try {
      const std::string* c = out.chunk(i);
      alloccount::failAllocation(0);
      ASSERT_NE(c, nullptr);
      kept += *c;
    } catch (const std::bad_alloc&) {
      alloccount::failAllocation(0);
      failed = i;
    }
  }
  // At least chunk 0 must have been kept, or nothing here shows what happens after a kept chunk.
  ASSERT_GT(failed, 0) << "no chunk needed room of its own";
  // The producer ran exactly once for each chunk up to and including the one that could not be
  // kept.
  EXPECT_EQ(runs, failed + 1);
  EXPECT_THROW((void)out.chunk(failed), std::bad_alloc);
  EXPECT_THROW((void)out.toStrict(), std::bad_alloc);
  // Neither retry ran the producer again.
  EXPECT_EQ(runs, failed + 1);
  std::string again;
  // Chunks before the failure stay readable and unchanged.
  for (Int i = 0; i < failed; ++i) again += *out.chunk(i);
  EXPECT_EQ(again, kept);
}

}  // namespace

}  // namespace encode_test
