// The texts of the colour fields and the writing of a field value into the host's value
// buffer, whose size the host gives in bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "imageio/bitmap.h"

namespace tw {

// "#RRGGBB" with upper-case hexadecimal digits.
std::u16string FormatColorCode(TRGB color);
// Three numbers of at least three digits, zero-filled, separated by single spaces
// ("%.3d %.3d %.3d": 5, 128, 255 give "005 128 255").
std::u16string FormatTriple(int first, int second, int third);
// The value with one decimal, at least three characters wide, then a space and a percent
// sign ("%3.1f %%"), with the given decimal separator.
std::u16string FormatPercent(double value, std::u16string_view decimalSeparator);

// The host's value buffer: maxlen bytes at data. Every write stays inside it; a write that
// cannot fit its essential part writes nothing and returns false.
class TValueBuffer {
 public:
  TValueBuffer(void* data, int maxlen) : fData(static_cast<uint8_t*>(data)), fMaxLen(maxlen) {}

  // A 32-bit integer (needs 4 bytes).
  bool WriteInt32(int32_t value);
  // UTF-16 text cut to maxlen / 2 - 1 units and zero-terminated (needs 2 bytes).
  bool WriteText(std::u16string_view text);
  // An 8-byte double, then from byte 8 on as much of the text as fits, zero-terminated when
  // there is room for the terminator (needs 8 bytes).
  bool WriteDoubleAndText(double value, std::u16string_view text);

 private:
  // Writes text, cut to fit, and its terminator into the bytes from offset on.
  bool WriteTextAt(int offset, std::u16string_view text);

  uint8_t* fData;  // unowned
  int fMaxLen;
};

}  // namespace tw
