/*
 * Builds the colour fields' texts as ASCII and widens them to UTF-16, and writes values into the
 * host's byte buffer through TValueBuffer. Each write checks the byte count first and copies with
 * memcpy, so the buffer needs no alignment.
 */
#include "plugin/field_format.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace tw {

namespace {

// Each char becomes one UTF-16 unit, which keeps the text as it is only for ASCII input such as
// these digits and signs.
std::u16string Widen(std::string_view ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}

}  // namespace

std::u16string FormatColorCode(TRGB color) {
  char text[8];
  // Seven characters plus the terminator fill the eight bytes: 255, 128, 0 give "#FF8000".
  std::snprintf(text, sizeof text, "#%02X%02X%02X", color.r, color.g, color.b);
  return Widen(text);
}

std::u16string FormatTriple(int first, int second, int third) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3d %.3d %.3d", first, second, third);
  return Widen(text);
}

std::u16string FormatPercent(double value, std::u16string_view decimalSeparator) {
  char digits[400];  // room for any double in fixed notation
  const auto result =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 1);
  // A failed conversion leaves the number empty, and the result is then three spaces followed by "
  // %".
  const std::string_view number(digits, result.ec == std::errc() ? result.ptr - digits : 0);
  std::u16string text;
  for (std::size_t pad = number.size(); pad < 3; ++pad) text.push_back(u' ');
  for (const char c : number) {
    if (c == '.') {
      // The separator may be several units: 12.5 with u"," gives "12,5 %".
      text.append(decimalSeparator);
    } else {
      text.push_back(static_cast<char16_t>(c));
    }
  }
  text.append(u" %");
  return text;
}

bool TValueBuffer::WriteInt32(int32_t value) {
  if (fData == nullptr || fMaxLen < static_cast<int>(sizeof value)) return false;
  std::memcpy(fData, &value, sizeof value);
  return true;
}

bool TValueBuffer::WriteText(std::u16string_view text) {
  return WriteTextAt(0, text);
}

bool TValueBuffer::WriteDoubleAndText(double value, std::u16string_view text) {
  if (fData == nullptr || fMaxLen < static_cast<int>(sizeof value)) return false;
  std::memcpy(fData, &value, sizeof value);
  // The text's result is ignored: once the double fits, the call returns true even when no text
  // fits, as with maxlen 9.
  WriteTextAt(sizeof value, text);
  return true;
}

bool TValueBuffer::WriteTextAt(int offset, std::u16string_view text) {
  if (fData == nullptr || fMaxLen - offset < static_cast<int>(sizeof(char16_t))) return false;
  // At least one unit is available here, and one is kept for the terminator: maxlen 10 at offset 0
  // gives 5 units, so at most 4 characters.
  const auto units = static_cast<std::size_t>((fMaxLen - offset) / 2);
  std::size_t count = std::min(text.size(), units - 1);
  // A cut never separates the two halves of a surrogate pair.
  if (count < text.size() && count > 0 && text[count - 1] >= 0xD800 && text[count - 1] <= 0xDBFF) {
    --count;
  }
  uint8_t* out = fData + offset;
  // The buffer need not be aligned for 16-bit units.
  if (count > 0) std::memcpy(out, text.data(), count * sizeof(char16_t));
  const char16_t terminator = 0;
  std::memcpy(out + count * sizeof(char16_t), &terminator, sizeof terminator);
  return true;
}

}  // namespace tw
