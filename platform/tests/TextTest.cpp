/*
 * Tests that constructing Text from bytes rejects invalid UTF-8 by throwing Platform::Error, whose
 * message gives the offset of the byte where the bad sequence starts, and that valid UTF-8 is
 * accepted.
 */
#include <Data/Text.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <Platform/Error.hpp>

namespace text_test {

namespace {

using Data::Text::Text;

// Returns "accepted" when the constructor does not throw and otherwise the error's message, so one
// comparison checks either outcome.
std::string invalidUtf8Message(const std::string& bytes) {
  try {
    Text t(bytes);
    return "accepted";
  } catch (const Platform::Error& e) {
    return e.message();
  }
}

TEST(Text, RefusesInvalidUtf8NamingTheByte) {
  struct Case {
    std::string bytes;
    const char* message;
  };
  // The offset named is that of the lead byte of the failing sequence: in "ok\xe2\x82" the cut-off
  // sequence begins at byte 2.
  const std::vector<Case> cases = {
      {"ab\xff", "Data.Text: invalid UTF-8 at byte 2"},
      {"\xc0\x80", "Data.Text: invalid UTF-8 at byte 0"},              // overlong NUL
      {"x\xe0\x80\xaf", "Data.Text: invalid UTF-8 at byte 1"},         // overlong '/'
      {"\xed\xa0\x80", "Data.Text: invalid UTF-8 at byte 0"},          // a surrogate
      {"\xf4\x90\x80\x80", "Data.Text: invalid UTF-8 at byte 0"},      // above U+10FFFF
      {"ok\xe2\x82", "Data.Text: invalid UTF-8 at byte 2"},            // cut short
      {"12345678\x80", "Data.Text: invalid UTF-8 at byte 8"},          // a lone continuation byte
      {"\xc3\xa9\xc3", "Data.Text: invalid UTF-8 at byte 2"},
  };
  for (const auto& c : cases) EXPECT_EQ(invalidUtf8Message(c.bytes), c.message);
  // The valid edges include U+10FFFF as F4 8F BF BF, U+D7FF just below the surrogates as ED 9F BF,
  // and text with embedded NULs, which the explicit length keeps.
  const std::vector<std::string> valid = {"",         "plain",        "\xc3\xa9t\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80",
                                         "\xf4\x8f\xbf\xbf", "\xed\x9f\xbf", std::string("nul\0inside", 11)};
  for (const std::string& ok : valid)
    EXPECT_EQ(invalidUtf8Message(ok), "accepted") << ok;
}

}  // namespace

}  // namespace text_test
