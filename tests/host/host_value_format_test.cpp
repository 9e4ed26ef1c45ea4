// How the host decodes and shows every result code, including those the plugin itself never
// gives (delayed without the flag, 64-bit numbers, 8-bit strings, other errors).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// The host's formatting is plain code of the host program, compiled here on its own.
#include "tools/tintwell/field_value.cpp"
#include "tools/tintwell/text.cpp"

namespace tw::host {
namespace {

// A zeroed buffer of the host's value size, so any bytes left unwritten read as zero and text ends
// at a terminator.
std::vector<std::uint8_t> Buffer() {
  return std::vector<std::uint8_t>(kValueBufferSize, 0);
}

// Writes text plus a terminating zero unit as little-endian UTF-16 starting at offset; the buffer
// needs room for size + 1 units.
void PutUtf16(std::vector<std::uint8_t>& buffer, std::size_t offset, const std::u16string& text) {
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const char16_t unit = i < text.size() ? text[i] : u'\0';
    buffer[offset + 2 * i] = static_cast<std::uint8_t>(unit & 0xFF);
    buffer[offset + 2 * i + 1] = static_cast<std::uint8_t>(unit >> 8);
  }
}

struct TShown {
  std::string cell;
  std::string json;
};

// Runs the host's decoding and then both of its renderings: the text for a table or TSV cell, and
// the JSON value.
TShown Show(int code, const std::vector<std::uint8_t>& buffer) {
  const TFieldValue value = DecodeFieldValue(code, buffer);
  return {CellText(value), JsonValue(value)};
}

// One buffer per layout: a 32-bit integer, a 64-bit integer, a flag byte, a double followed by its
// display text, a bare double, UTF-16 text with a character outside the basic plane, and 8-bit
// text.
TEST(HostValueFormat, EveryResultCodeHasItsForm) {
  auto integer = Buffer();
  const std::int32_t width = -1234;
  std::memcpy(integer.data(), &width, sizeof width);
  auto wide = Buffer();
  const std::int64_t big = 5000000000;
  std::memcpy(wide.data(), &big, sizeof big);
  auto yes = Buffer();
  yes[0] = 1;
  auto floating = Buffer();
  const double percent = 42.27;
  std::memcpy(floating.data(), &percent, sizeof percent);
  // The display text starts right after the 8 bytes of the double; the cell shows that text
  // without its padding, while JSON uses the number.
  PutUtf16(floating, 8, u" 42.3 %");
  auto bare = Buffer();
  std::memcpy(bare.data(), &percent, sizeof percent);
  auto text = Buffer();
  PutUtf16(text, 0, u"Caf\u00e9 \"quoted\"\t\U0001F600");
  auto narrow = Buffer();
  std::memcpy(narrow.data(), "plain", 6);

  struct TCase {
    int code;
    const std::vector<std::uint8_t>* buffer;
    const char* cell;
    const char* json;
  };
  // Code -3 gives an empty cell and null; in JSON the delayed code and the unknown code -2 become
  // quoted strings, not numbers.
  const TCase cases[] = {
      {1, &integer, "-1234", "-1234"},
      {2, &wide, "5000000000", "5000000000"},
      {6, &yes, "yes", "true"},
      {6, &integer, "yes", "true"},  // any non-zero value is true
      {3, &floating, "42.3 %", "42.27"},
      {3, &bare, "42.27", "42.27"},
      {11, &text, "Caf\xC3\xA9 \"quoted\"\t\xF0\x9F\x98\x80",
       "\"Caf\xC3\xA9 \\\"quoted\\\"\\t\xF0\x9F\x98\x80\""},
      {8, &narrow, "plain", "\"plain\""},
      {-3, &text, "", "null"},
      {0, &text, "delayed", "\"delayed\""},
      {-2, &text, "error -2", "\"error -2\""},
  };
  for (const TCase& c : cases) {
    const TShown shown = Show(c.code, *c.buffer);
    EXPECT_EQ(shown.cell, c.cell) << c.code;
    EXPECT_EQ(shown.json, c.json) << c.code;
  }
  // An all-zero buffer under code 6 decodes as false.
  EXPECT_EQ(Show(6, Buffer()).json, "false");
}

// With no terminator anywhere, wide text stops at the buffer end after half as many units as
// bytes, narrow text takes every byte, and a span shorter than a double gives a number of 0.
TEST(HostValueFormat, UnterminatedTextStopsAtTheEndOfTheBuffer) {
  std::vector<std::uint8_t> full(kValueBufferSize, 'A');  // no terminator anywhere
  const TFieldValue wide = DecodeFieldValue(11, full);
  EXPECT_EQ(DisplayWidth(wide.text), static_cast<std::size_t>(kValueBufferSize / 2));
  const TFieldValue narrow = DecodeFieldValue(8, full);
  EXPECT_EQ(narrow.text.size(), static_cast<std::size_t>(kValueBufferSize));
  const TFieldValue tiny = DecodeFieldValue(3, std::span<const std::uint8_t>(full.data(), 4));
  EXPECT_EQ(tiny.number, 0.0);  // too short for a double: nothing is read
}

TEST(HostValueFormat, TextConversionsReplaceWhatCannotBeConverted) {
  EXPECT_EQ(Utf8ToUtf16("a\xFF"
                        "b"),
            u"a\uFFFDb");
  EXPECT_EQ(Utf8ToUtf16("\xC0\x80"), u"\uFFFD");  // overlong form
  EXPECT_EQ(Utf16ToUtf8(u"x\xD800y"), "x\xEF\xBF\xBDy");
  EXPECT_EQ(JsonQuote("bad\xFF\x01"), "\"bad\xEF\xBF\xBD\\u0001\"");
  EXPECT_EQ(TsvEscape("a\tb\\c\nd"), "a\\tb\\\\c\\nd");
  EXPECT_EQ(DisplayWidth("Caf\xC3\xA9"), 4u);
}

}  // namespace
}  // namespace tw::host
