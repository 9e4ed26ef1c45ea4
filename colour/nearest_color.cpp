/*
 * Parses the six-digit hex codes of the name table and finds the row nearest a colour by squared
 * RGB distance.
 */
#include "colour/nearest_color.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace tw {
namespace {

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

int Square(int x) {
  return x * x;
}

}  // namespace

bool ParseColorCode(std::u16string_view code, TRGB& color) {
  if (code.size() != 6) return false;
  std::uint8_t bytes[3] = {};
  for (std::size_t i = 0; i < 6; ++i) {
    const int digit = HexDigit(code[i]);
    if (digit < 0) return false;
    // Each pair of digits builds one byte: "1A" gives 1, then 1 * 16 + 10 = 26.
    bytes[i / 2] = static_cast<std::uint8_t>(bytes[i / 2] * 16 + digit);
  }
  color.r = bytes[0];
  color.g = bytes[1];
  color.b = bytes[2];
  return true;
}

int NearestColorRow(const TColorNames& names, int rowCount, TRGB color) {
  int best = -1;
  int bestDistance = std::numeric_limits<int>::max();
  // A rowCount beyond the table is cut to the table's size; a zero or negative rowCount scans
  // nothing and gives -1.
  const int rows = std::min(rowCount, names.Count());
  for (int row = 0; row < rows; ++row) {
    TRGB candidate;
    if (!ParseColorCode(names.Name(row), candidate)) continue;
    // The sum is at most 3 * 255 * 255 = 195075, well inside int.
    const int distance = Square(candidate.r - color.r) + Square(candidate.g - color.g) +
                         Square(candidate.b - color.b);
    if (distance < bestDistance) {  // strict: an equally near later row never replaces
      bestDistance = distance;
      best = row;
    }
  }
  return best;
}

}  // namespace tw
