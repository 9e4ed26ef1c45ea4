// Counting a picture's most frequent exact colour. Rows are given top row first; the scan runs
// row by row, left to right. Among equally frequent 24-bit colours the one whose hash bucket,
// (green mod 32) * 256 + blue, is smallest wins, and within a bucket the one met first.
#pragma once

#include <cstdint>
#include <span>

#include "imageio/bitmap.h"

namespace tw {

struct TColorCount {
  TRGB color;
  std::uint64_t count = 0;  // pixels that have exactly color
};

// The hash bucket of a 24-bit colour key (red << 16 | green << 8 | blue) in the 13-bit table.
inline constexpr int kDominantHashBits = 13;

// 24-bit rows (blue, green, red; at least 3 * width bytes each) counted with THash1 and
// decided by walking the table. The reference the fast counter must match exactly.
TColorCount CountDominantColor24ByHash(std::span<const std::uint8_t* const> rows, int width);

// The same result as CountDominantColor24ByHash from a flat table of counts indexed by colour
// and the list of colours in first-met order. Falls back to the hash walk when the table
// cannot be had.
TColorCount CountDominantColor24(std::span<const std::uint8_t* const> rows, int width);

// 1-bit rows, leftmost pixel in the most significant bit; only the first width bits count.
// Black (bit 0) wins only when it has strictly more pixels than white (bit 1).
TColorCount CountDominantColor1(std::span<const std::uint8_t* const> rows, int width);

}  // namespace tw
