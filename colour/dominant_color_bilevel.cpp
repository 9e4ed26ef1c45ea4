/*
 * Counts the dominant colour of 1-bit rows by summing set bits with popcount and taking black as
 * the rest of the pixel total. Ties go to white.
 */
#include <bit>

#include "colour/dominant_color.h"

namespace tw {

TColorCount CountDominantColor1(std::span<const std::uint8_t* const> rows, int width) {
  if (width <= 0 || rows.empty()) return {};
  const auto fullBytes = static_cast<std::size_t>(width / 8);
  const int tailBits = width % 8;
  // Rows are padded to whole bytes; the padding bits are not pixels.
  const auto tailMask = static_cast<std::uint8_t>(0xFF00u >> tailBits);
  std::uint64_t ones = 0;
  for (const std::uint8_t* row : rows) {
    for (std::size_t i = 0; i < fullBytes; ++i)
      ones += static_cast<unsigned>(std::popcount(row[i]));
    if (tailBits != 0)
      ones += static_cast<unsigned>(
          std::popcount(static_cast<std::uint8_t>(row[fullBytes] & tailMask)));
  }
  const std::uint64_t zeros = static_cast<std::uint64_t>(width) * rows.size() - ones;
  if (zeros > ones) return TColorCount{TRGB{0, 0, 0}, zeros};
  return TColorCount{TRGB{255, 255, 255}, ones};
}

}  // namespace tw
