/*
 * These entry points count with the streaming counters. The 24-bit one falls back to the hash walk
 * when its tables cannot be allocated.
 */
#include "colour/dominant_color.h"
#include "colour/dominant_color_counter.h"

namespace tw {

TColorCount CountDominantColor24(std::span<const std::uint8_t* const> rows, int width) {
  if (width <= 0 || rows.empty()) return {};
  // The product is taken in 64 bits, so a large int width times the row count cannot overflow.
  TDominantColorCounter24 counter(static_cast<std::uint64_t>(width) * rows.size());
  if (!counter.IsReady()) return CountDominantColor24ByHash(rows, width);
  for (const std::uint8_t* row : rows) counter.AddRow(row, width);
  return counter.Result();
}

TColorCount CountDominantColor1(std::span<const std::uint8_t* const> rows, int width) {
  if (width <= 0 || rows.empty()) return {};
  TDominantColorCounter1 counter;
  for (const std::uint8_t* row : rows) counter.AddRow(row, width);
  return counter.Result();
}

}  // namespace tw
