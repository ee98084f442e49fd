// The layout machine's helpers against plain models: the string escaper
// against one that goes a byte at a time, the digit writers against
// std::to_chars, the sink against appending to a string.
#include <Data/Json/Layout/Digits.hpp>
#include <Data/Json/Layout/Escape.hpp>
#include <Data/Json/Layout/Sink.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include <Data/Json/Layout.hpp>
#include <Data/Text.hpp>

namespace layout_helpers_test {

namespace {

namespace D = Data::Json::Layout::detail;

// The escaped text of s, one byte at a time.
std::string escapedByBytes(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          static const char hex[] = "0123456789abcdef";
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// What the block escaper writes for s, into exactly the room it asks for.
std::string escaped(const std::string& s) {
  std::string room(D::stringRoom(s.size()), '\0');
  char* end = D::writeString(room.data(), s);
  return std::string(room.data(), end);
}

TEST(LayoutEscape, EveryByteAtEveryBlockBoundaryAsTheByteEscaperWritesIt) {
  // Texts held in their handle (up to 15 bytes) and on the heap, in storage
  // just as long as the text (the last block is read from a buffer) and in
  // roomier storage; the byte sits at the edges of the 16-byte blocks, or
  // fills the whole text.
  for (int c = 0; c < 256; ++c) {
    const char b = static_cast<char>(c);
    for (std::size_t n : {1, 2, 15, 16, 17, 31, 32, 33, 48, 49, 64, 65}) {
      std::string plain(n, 'x');
      for (std::size_t i = 0; i < n; ++i) plain[i] = static_cast<char>('a' + i % 26);
      std::vector<std::string> texts = {std::string(n, b)};
      for (std::size_t k : {std::size_t{0}, std::size_t{1}, std::size_t{14}, std::size_t{15}, std::size_t{16},
                            std::size_t{17}, std::size_t{31}, std::size_t{32}, std::size_t{47}, std::size_t{48}, n - 2, n - 1}) {
        if (k >= n) continue;
        texts.push_back(plain);
        texts.back()[k] = b;
      }
      for (const std::string& s : texts) {
        std::string exact = s;
        exact.shrink_to_fit();
        std::string roomy = s;
        roomy.reserve(n + 40);
        ASSERT_EQ(escaped(exact), escapedByBytes(s)) << "byte " << c << ", length " << n;
        ASSERT_EQ(escaped(roomy), escapedByBytes(s)) << "byte " << c << ", length " << n;
      }
    }
  }
  EXPECT_EQ(escaped(""), "\"\"");
}

RC_GTEST_PROP(LayoutEscape, AnyBytesAsTheByteEscaperWritesThem, (const std::vector<std::uint8_t>& bytes)) {
  const std::string s(bytes.begin(), bytes.end());
  std::string exact = s;
  exact.shrink_to_fit();
  RC_ASSERT(escaped(exact) == escapedByBytes(s));
  // Through the text API, after what the string held.
  std::string ascii;
  for (char c : s) ascii += static_cast<char>(c & 0x7f);
  std::string out = "prefix:";
  Data::Json::Layout::appendString(Data::Text::Text(ascii), out);
  RC_ASSERT(out == "prefix:" + escapedByBytes(ascii));
}

std::string digits(std::uint64_t v) {
  char buf[32];
  return std::string(buf, D::putDecimal(buf, v));
}
std::string toChars(std::uint64_t v) {
  char buf[32];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

TEST(LayoutDigits, EveryLengthAndItsEdgesAsToCharsWritesThem) {
  std::vector<std::uint64_t> values = {0, UINT64_MAX, UINT64_MAX - 1, std::uint64_t{1} << 63};
  // 10^k - 1, 10^k, 10^k + 1 and, below 10^19, the largest number of k + 1
  // digits: the edges of the eight-digit pieces are among them.
  for (std::uint64_t p = 1, k = 0; k < 20; ++k, p *= 10) {
    for (std::uint64_t v : {p - 1, p, p + 1}) values.push_back(v);
    if (k < 19) values.push_back(10 * p - 1);
  }
  for (std::uint64_t v : values) EXPECT_EQ(digits(v), toChars(v)) << v;
}

RC_GTEST_PROP(LayoutDigits, AnyValueAsToCharsWritesIt, (std::uint64_t v, unsigned shift)) {
  // Shifted, so every length is as likely as any other.
  const std::uint64_t x = v >> (shift % 64);
  RC_ASSERT(digits(x) == toChars(x));
  // A whole number c * 10^e: its digits and e zeros.
  const auto c = static_cast<Platform::Int>(x >> 1) * (shift % 2 ? -1 : 1);
  const Platform::Int e = static_cast<Platform::Int>(shift % 65);
  char buf[128];
  char* end = D::writeSmallNumber(buf, c, e);
  char model[128];
  char* mend = std::to_chars(model, model + sizeof model, c).ptr;
  RC_ASSERT(std::string(buf, end) == std::string(model, mend) + (c == 0 ? "" : std::string(static_cast<std::size_t>(e), '0')));
}

TEST(LayoutSink, HandsTheStringWhatWasWrittenAndStopsAtTheAskedSize) {
  // Pieces of every size up to past a block, through the window and through
  // put; the string gets them in order after what it held.
  for (std::size_t until : {std::size_t{0}, std::size_t{7}, std::size_t{100000}, std::size_t{1} << 40}) {
    std::string dest = "held:";
    std::string model = dest;
    D::Block first;
    bool stopped = false;
    {
      D::Sink out(dest, first, until);
      for (std::size_t n = 0; n < 3 * D::blockSize; n = n * 2 + 1) {
        const std::string piece(n, static_cast<char>('a' + n % 26));
        if (n % 2) {
          out.put(piece);
        } else {
          if (static_cast<std::size_t>(out.e - out.p) < n + D::stepRoom) out.refill(n + D::stepRoom);
          std::copy(piece.begin(), piece.end(), out.p);
          out.p += n;
        }
        model += piece;
        // The stop is reached exactly once the string would hold `until`.
        const bool atStop = reinterpret_cast<std::uintptr_t>(out.p) >= out.stop;
        EXPECT_EQ(atStop, model.size() >= until) << until << " after " << model.size();
        stopped = stopped || atStop;
      }
    }  // the sink hands its text over when it goes
    EXPECT_EQ(dest, model);
    EXPECT_EQ(stopped, until <= model.size());
  }
}

}  // namespace

}  // namespace layout_helpers_test
