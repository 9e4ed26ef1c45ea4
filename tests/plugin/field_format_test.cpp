// The colour field texts and the writes into a value buffer whose size is given in bytes.
#include "plugin/field_format.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace {

using tw::FormatColorCode;
using tw::FormatPercent;
using tw::FormatTriple;
using tw::TValueBuffer;

// Buffers are filled with this byte first, so any byte a writer touches outside its allowed range
// shows up as a changed value.
constexpr uint8_t kSentinel = 0xA5;

// The first TRGB field becomes the last hex pair and the third field the first: {255, 128, 5}
// gives #0580FF.
TEST(FieldFormat, ColorCodeIsRedGreenBlueInUpperCaseHex) {
  EXPECT_EQ(u"#0580FF", FormatColorCode(tw::TRGB{255, 128, 5}));
  EXPECT_EQ(u"#FF8000", FormatColorCode(tw::TRGB{0, 128, 255}));
  EXPECT_EQ(u"#000000", FormatColorCode(tw::TRGB{}));
  EXPECT_EQ(u"#ABCDEF", FormatColorCode(tw::TRGB{0xEF, 0xCD, 0xAB}));
}

// Each value is zero-padded to three digits, and the values are joined by single spaces.
TEST(FieldFormat, TriplesHaveAtLeastThreeDigits) {
  EXPECT_EQ(u"005 128 255", FormatTriple(5, 128, 255));
  EXPECT_EQ(u"000 000 000", FormatTriple(0, 0, 0));
  EXPECT_EQ(u"359 099 007", FormatTriple(359, 99, 7));
}

// One decimal with rounding: 42.27 gives 42.3, 99.96 gives 100.0 and 0.04 gives 0.0. The separator
// is inserted as given, even a non-ASCII one, and " %" follows.
TEST(FieldFormat, PercentWithOneDecimalWidthThreeAndSeparator) {
  struct TCase {
    double value;
    const char16_t* separator;
    const char16_t* expected;
  };
  for (const TCase& c : {
           TCase{25.0, u".", u"25.0 %"},
           TCase{42.27, u".", u"42.3 %"},
           TCase{100.0, u".", u"100.0 %"},
           TCase{0.0, u".", u"0.0 %"},
           TCase{0.04, u".", u"0.0 %"},
           TCase{99.96, u".", u"100.0 %"},
           TCase{-1.0, u".", u"-1.0 %"},
           TCase{33.333333, u",", u"33,3 %"},
           TCase{5.0, u"\u066B", u"5\u066B0 %"},
       }) {
    EXPECT_EQ(std::u16string(c.expected), FormatPercent(c.value, c.separator)) << c.value;
  }
}

// Reads UTF-16 units two bytes at a time with memcpy, because the bytes need not be aligned for
// char16_t. It stops at a zero unit, and records a failure if the array ends first.
template <std::size_t N>
std::u16string TextAt(const std::array<uint8_t, N>& bytes, std::size_t offset) {
  std::u16string text;
  for (std::size_t at = offset; at + 1 < N; at += 2) {
    char16_t unit;
    std::memcpy(&unit, bytes.data() + at, 2);
    if (unit == 0) return text;
    text.push_back(unit);
  }
  ADD_FAILURE() << "text not terminated";
  return text;
}

// Fails at the first byte from `from` onward that no longer holds the sentinel.
template <std::size_t N>
void ExpectUntouchedFrom(const std::array<uint8_t, N>& bytes, std::size_t from) {
  for (std::size_t i = from; i < N; ++i) ASSERT_EQ(kSentinel, bytes[i]) << "byte " << i;
}

// maxlen counts bytes, so there is room for maxlen/2 units, one of them the terminator. For
// example, 8 gives 4 units, which is "#05" plus zero; 9 rounds down to the same; 2 leaves only the
// terminator; 14 gives "#0580F".
TEST(ValueBuffer, TextIsCutToHalfTheByteCount) {
  struct TCase {
    int maxlen;
    const char16_t* expected;
  };
  for (const TCase& c : {TCase{8, u"#05"}, TCase{9, u"#05"}, TCase{2, u""}, TCase{16, u"#0580FF"},
                         TCase{14, u"#0580F"}, TCase{2049, u"#0580FF"}}) {
    std::array<uint8_t, 4096> bytes;
    bytes.fill(kSentinel);
    TValueBuffer buffer(bytes.data(), c.maxlen);
    ASSERT_TRUE(buffer.WriteText(u"#0580FF")) << c.maxlen;
    EXPECT_EQ(std::u16string(c.expected), TextAt(bytes, 0)) << c.maxlen;
    // Nothing may change past the smaller of maxlen and the bytes actually used, which is two per
    // unit including the terminator.
    ExpectUntouchedFrom(
        bytes,
        std::min<std::size_t>(c.maxlen, (std::char_traits<char16_t>::length(c.expected) + 1) * 2));
  }
}

// Each writer fails and writes nothing below its minimum: two bytes for text, four for an int32,
// and eight for the double of the combined form. A null buffer fails whatever its size.
TEST(ValueBuffer, TooSmallForItsEssentialPartWritesNothing) {
  for (const int maxlen : {-1, 0, 1}) {
    std::array<uint8_t, 16> bytes;
    bytes.fill(kSentinel);
    EXPECT_FALSE(TValueBuffer(bytes.data(), maxlen).WriteText(u"abc")) << maxlen;
    ExpectUntouchedFrom(bytes, 0);
  }
  for (const int maxlen : {0, 3}) {
    std::array<uint8_t, 16> bytes;
    bytes.fill(kSentinel);
    EXPECT_FALSE(TValueBuffer(bytes.data(), maxlen).WriteInt32(7)) << maxlen;
    ExpectUntouchedFrom(bytes, 0);
  }
  for (const int maxlen : {0, 4, 7}) {
    std::array<uint8_t, 16> bytes;
    bytes.fill(kSentinel);
    EXPECT_FALSE(TValueBuffer(bytes.data(), maxlen).WriteDoubleAndText(1.5, u"1.5 %")) << maxlen;
    ExpectUntouchedFrom(bytes, 0);
  }
  EXPECT_FALSE(TValueBuffer(nullptr, 100).WriteText(u"abc"));
  EXPECT_FALSE(TValueBuffer(nullptr, 100).WriteInt32(1));
  EXPECT_FALSE(TValueBuffer(nullptr, 100).WriteDoubleAndText(1, u""));
}

TEST(ValueBuffer, DoubleThenAsMuchTextAsFits) {
  const std::u16string text = u"100.0 %";  // the longest text of the percent field
  // For example, maxlen 8 leaves no room after the double, maxlen 12 leaves room for "1" plus the
  // terminator, and maxlen 26 holds the whole text.
  for (int maxlen = 8; maxlen <= 26; ++maxlen) {
    std::array<uint8_t, 64> bytes;
    bytes.fill(kSentinel);
    ASSERT_TRUE(TValueBuffer(bytes.data(), maxlen).WriteDoubleAndText(100.0, text)) << maxlen;
    double value;
    std::memcpy(&value, bytes.data(), sizeof value);
    EXPECT_EQ(100.0, value) << maxlen;
    // This is the number of units after the double; one of them is the terminator, so units - 1
    // characters are expected. For example, maxlen 13 gives 2 units, which is "1".
    const int units = (maxlen - 8) / 2;
    // With fewer than two bytes after the double, not even a terminator is written.
    if (units == 0) {
      ExpectUntouchedFrom(bytes, 8);
      continue;
    }
    const std::u16string expected = text.substr(0, static_cast<std::size_t>(units - 1));
    EXPECT_EQ(expected, TextAt(bytes, 8)) << maxlen;
    ExpectUntouchedFrom(bytes, 8 + (expected.size() + 1) * 2);
    EXPECT_LE(8 + (expected.size() + 1) * 2, static_cast<std::size_t>(maxlen));
  }
}

TEST(ValueBuffer, SurrogatePairIsNeverSplit) {
  std::array<uint8_t, 16> bytes;
  bytes.fill(kSentinel);
  // Room for two units and the terminator: the pair after "a" does not fit whole.
  ASSERT_TRUE(TValueBuffer(bytes.data(), 6).WriteText(u"a\U0001F600b"));
  // The high surrogate alone would fit, but it is dropped, so only "a" comes before the
  // terminator.
  EXPECT_EQ(u"a", TextAt(bytes, 0));
}

// Starting one byte in misaligns both the double and the text. With maxlen 12, the double takes
// bytes 1 to 8 and two units ("2" plus the terminator) take bytes 9 to 12, so every byte from 13
// on stays untouched.
TEST(ValueBuffer, UnalignedBufferIsWrittenBytewise) {
  std::array<uint8_t, 32> bytes;
  bytes.fill(kSentinel);
  ASSERT_TRUE(TValueBuffer(bytes.data() + 1, 12).WriteDoubleAndText(2.5, u"2.5"));
  double value;
  std::memcpy(&value, bytes.data() + 1, sizeof value);
  EXPECT_EQ(2.5, value);
  char16_t first;
  std::memcpy(&first, bytes.data() + 9, 2);
  EXPECT_EQ(u'2', first);
  ExpectUntouchedFrom(bytes, 13);
}

}  // namespace
