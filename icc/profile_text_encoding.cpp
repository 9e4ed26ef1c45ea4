/*
 * Turns an 8-bit profile text into UTF-8. A full well-formedness scan runs first, and only when it
 * fails are the bytes decoded one by one as Windows-1252 through UTF-16.
 */
#include "icc/profile_text_encoding.h"

#include <array>
#include <cstdint>

#include "platform/utf.h"

namespace tw {
namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};

char16_t Windows1252CodePoint(uint8_t byte) {
  // Bytes outside 0x80..0x9F keep their value as the code point, so 0xE9 gives U+00E9; 0x80 gives
  // the table's first entry.
  if (byte >= 0x80 && byte <= 0x9F) return kWindows1252High[byte - 0x80];
  return byte;
}

// The length of the well-formed UTF-8 sequence at the start of `text`, or 0.
size_t Utf8SequenceLength(std::string_view text) {
  // Needs a non-empty text; IsValidUtf8 calls it only while text remains.
  const auto lead = static_cast<uint8_t>(text[0]);
  if (lead < 0x80) return 1;
  size_t extra = 0;
  char32_t cp = 0;
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, cp = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, cp = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, cp = lead & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut short by the end of the text counts as malformed.
  if (text.size() <= extra) return 0;
  for (size_t i = 1; i <= extra; ++i) {
    const auto next = static_cast<uint8_t>(text[i]);
    if ((next & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (next & 0x3F);
  }
  // Overlong forms fail here: C0 80 builds cp 0, which is below the minimum of 0x80. Surrogates
  // and values past U+10FFFF fail as well.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return extra + 1;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  while (!text.empty()) {
    const size_t length = Utf8SequenceLength(text);
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

std::string ProfileTextToUtf8(std::string_view text) {
  // Valid input, pure ASCII included, is returned unchanged.
  if (IsValidUtf8(text)) return std::string(text);
  std::u16string decoded;
  decoded.reserve(text.size());
  for (const char c : text) decoded.push_back(Windows1252CodePoint(static_cast<uint8_t>(c)));
  return Utf16ToUtf8(decoded);
}

}  // namespace tw
