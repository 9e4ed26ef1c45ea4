// Conversions between UTF-8 and UTF-16: exact for valid text, U+FFFD for anything malformed.
#include "platform/utf.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tw::Utf16ToUtf8;
using tw::Utf8ToUtf16;

// Each pair must convert exactly in both directions. The cases cover the empty string, plain
// ASCII, characters beyond the Basic Multilingual Plane that need a UTF-16 surrogate pair, the
// highest code point, and an embedded zero that must survive because the strings carry their own
// length.
TEST(Utf, ValidTextConvertsBothWays) {
  struct TCase {
    std::string utf8;
    std::u16string utf16;
  };
  for (const TCase& c : {
           TCase{"", u""},
           TCase{"plain.jpg", u"plain.jpg"},
           TCase{"\xC3\xA4\xC3\xB6", u"\u00E4\u00F6"},
           TCase{"\xE2\x82\xAC", u"\u20AC"},
           TCase{"\xEF\xBF\xBF", u"\uFFFF"},
           TCase{"\xF0\x9F\x98\x80", u"\U0001F600"},
           TCase{"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
           TCase{std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
       }) {
    // The UTF-8 input is streamed with a failure so that the failing case can be told apart.
    EXPECT_EQ(c.utf16, Utf8ToUtf16(c.utf8)) << c.utf8;
    EXPECT_EQ(c.utf8, Utf16ToUtf8(c.utf16)) << c.utf8;
  }
}

// A rejected sequence becomes a single U+FFFD unless each of its bytes is invalid on its own.
// Decoding then resumes at the next byte that can start a character, as "cut before ASCII" shows.
TEST(Utf, MalformedUtf8BecomesReplacementCharacters) {
  struct TCase {
    const char* what;
    std::string utf8;
    std::u16string utf16;
  };
  for (const TCase& c : {
           TCase{"stray continuation",
                 "a\x80"
                 "b",
                 u"a\uFFFDb"},
           TCase{"invalid lead", "\xFF\xFE", u"\uFFFD\uFFFD"},
           TCase{"overlong slash", "\xC0\xAF", u"\uFFFD"},
           TCase{"overlong three bytes", "\xE0\x80\xAF", u"\uFFFD"},
           TCase{"encoded surrogate", "\xED\xA0\x80", u"\uFFFD"},
           TCase{"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD"},
           TCase{"cut at the end", "ab\xE2\x82", u"ab\uFFFD"},
           TCase{"cut before ASCII", "\xE2\x82z", u"\uFFFDz"},
           TCase{"lone lead at end", "\xF0", u"\uFFFD"},
       }) {
    EXPECT_EQ(c.utf16, Utf8ToUtf16(c.utf8)) << c.what;
  }
}

// An unpaired surrogate, high or low, mid-text or at the end, becomes the UTF-8 form of U+FFFD. A
// low surrogate followed by a high one counts as two errors, not as a pair.
TEST(Utf, LoneSurrogatesBecomeReplacementCharacters) {
  const std::string replacement = "\xEF\xBF\xBD";
  EXPECT_EQ("a" + replacement + "b", Utf16ToUtf8(u"a\xD800"
                                                 u"b"));
  EXPECT_EQ("a" + replacement + "b", Utf16ToUtf8(u"a\xDC00"
                                                 u"b"));
  EXPECT_EQ("a" + replacement, Utf16ToUtf8(u"a\xD83D"));
  EXPECT_EQ(replacement + replacement, Utf16ToUtf8(u"\xDE00\xD83D"));
}

// Null gives an empty string, and reading stops at the first zero unit, so the text after the
// embedded terminator is dropped.
TEST(Utf, HostTextEndsAtItsTerminator) {
  EXPECT_EQ(u"", tw::Utf16FromHost(nullptr));
  const char16_t text[] = u"pic.tif\0tail";
  EXPECT_EQ(u"pic.tif", tw::Utf16FromHost(text));
}

}  // namespace
