// 8-bit profile texts become UTF-8 that reaches the host unchanged, whatever their bytes.
#include "icc/profile_text_encoding.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/utf.h"

namespace tw {
namespace {

TEST(ProfileTextEncoding, Utf8BoundariesAreJudgedStrictly) {
  struct TCase {
    std::string bytes;
    bool valid;
  };
  const TCase cases[] = {
      {"", true},
      {"\x7F", true},
      {"\x80", false},
      {"\xC1\xBF", false},  // overlong
      {"\xC2\x80", true},
      {"\xE0\x9F\xBF", false},  // overlong
      {"\xE0\xA0\x80", true},
      {"\xED\x9F\xBF", true},
      {"\xED\xA0\x80", false},  // surrogate
      {"\xEF\xBF\xBF", true},
      {"\xF0\x8F\xBF\xBF", false},  // overlong
      {"\xF0\x90\x80\x80", true},
      {"\xF4\x8F\xBF\xBF", true},
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\xF8\x88\x80\x80\x80", false},
      {"\xE2\x82", false},  // cut short
      {"\xE2\x28\xA1", false},
      {"a\xC3\xA9z", true},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << testing::PrintToString(c.bytes);
}

TEST(ProfileTextEncoding, EveryShortByteStringComesOutAsLosslessUtf8) {
  // All texts of one and two bytes: the result survives the host's UTF-16 conversion
  // unchanged, valid UTF-8 is kept as it is, and a single byte is one character.
  for (int first = 1; first < 256; ++first) {
    const std::string one(1, static_cast<char>(first));
    const std::string shown = ProfileTextToUtf8(one);
    EXPECT_EQ(Utf8ToUtf16(shown).size(), 1u) << first;
    for (int second = 1; second < 256; ++second) {
      const std::string two = one + static_cast<char>(second);
      const std::string text = ProfileTextToUtf8(two);
      ASSERT_TRUE(IsValidUtf8(text)) << first << " " << second;
      ASSERT_EQ(Utf16ToUtf8(Utf8ToUtf16(text)), text) << first << " " << second;
      if (IsValidUtf8(two)) {
        ASSERT_EQ(text, two) << first << " " << second;
      }
    }
  }
}

}  // namespace
}  // namespace tw
