/*
 * Finds a picture's most frequent exact colour from an array of row pointers. For 24-bit rows it
 * first tries a flat-table counter sized from the pixel total. The hash-table count, whose result
 * the fast counter must reproduce, runs only when that counter's tables cannot be allocated. For
 * 1-bit rows it just sums the set bits.
 */
#include "colour/dominant_color.h"

#include <vector>

#include "colour/dominant_color_counter.h"
#include "colour/hash1.h"

namespace tw {

TColorCount CountDominantColor24ByHash(std::span<const std::uint8_t* const> rows, int width) {
  THash1 table(kDominantHashBits);
  // Distinct colours and their counts, indexed by the order in which they were first met.
  std::vector<TRGB> colors;
  std::vector<std::uint64_t> counts;
  for (const std::uint8_t* row : rows) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* pixel = row + 3 * static_cast<std::size_t>(x);
      const TRGB color{pixel[0], pixel[1], pixel[2]};
      const auto key = static_cast<std::int32_t>((color.r << 16) | (color.g << 8) | color.b);
      int ptr1 = 0;
      THash1Item* ptr2 = nullptr;
      // A true return is treated as a colour not met before: it gets the next index of counts and
      // colors, so the table value and both vectors stay in step.
      if (table.Insert2(key, ptr1, ptr2)) {
        table.SetValue(ptr1, ptr2, static_cast<std::int32_t>(counts.size()));
        counts.push_back(1);
        colors.push_back(color);
      } else {
        ++counts[static_cast<std::size_t>(table.GetValue(ptr1, ptr2))];
      }
    }
  }

  TColorCount best;
  std::size_t bestIndex = 0;
  for (bool more = table.IterateBegin(); more; more = table.IterateNext()) {
    const auto index = static_cast<std::size_t>(table.IterateGetValue());
    // Example: counts 5, 7, 7 at indices 0, 1, 2 visited in that order leave index 1 with count 7.
    if (counts[index] > best.count) {  // strict: the first of equal counts in walk order stays
      best.count = counts[index];
      bestIndex = index;
    }
  }
  // With no pixels the count stays 0 and color keeps its default.
  if (!colors.empty()) best.color = colors[bestIndex];
  return best;
}

TColorCount CountDominantColor24(std::span<const std::uint8_t* const> rows, int width) {
  if (width <= 0 || rows.empty()) return {};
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
