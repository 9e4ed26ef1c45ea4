#include <cstdlib>
#include <limits>
#include <memory>

#include "colour/dominant_color.h"

namespace tw {
namespace {

constexpr std::size_t kColorCount = std::size_t{1} << 24;
constexpr std::uint32_t kBucketMask = (1u << kDominantHashBits) - 1;

struct TFreeDeleter {
  void operator()(std::uint32_t* p) const { std::free(p); }
};
using TCountTable = std::unique_ptr<std::uint32_t[], TFreeDeleter>;

// calloc hands out fresh zero pages for a table this large, so only the pages of colours that
// occur are ever touched: the memory used grows with the picture's colours, not with 2^24.
TCountTable AllocateCountTable() {
  return TCountTable(static_cast<std::uint32_t*>(std::calloc(kColorCount, sizeof(std::uint32_t))));
}

inline std::uint32_t KeyAt(const std::uint8_t* row, int x) {
  const std::uint8_t* pixel = row + 3 * static_cast<std::size_t>(x);
  return (std::uint32_t{pixel[2]} << 16) | (std::uint32_t{pixel[1]} << 8) | pixel[0];
}

TRGB ColorOfKey(std::uint32_t key) {
  return TRGB{static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(key >> 8),
              static_cast<std::uint8_t>(key >> 16)};
}

}  // namespace

TColorCount CountDominantColor24(std::span<const std::uint8_t* const> rows, int width) {
  if (width <= 0 || rows.empty()) return {};
  // 32-bit counts hold every picture up to 2^32 - 1 pixels; anything larger takes the walk.
  const auto total = static_cast<std::uint64_t>(width) * rows.size();
  if (total > std::numeric_limits<std::uint32_t>::max()) return CountDominantColor24ByHash(rows, width);
  TCountTable counts = AllocateCountTable();
  if (!counts) return CountDominantColor24ByHash(rows, width);

  std::uint32_t maxCount = 0;
  for (const std::uint8_t* row : rows)
    for (int x = 0; x < width; ++x) {
      const std::uint32_t count = ++counts[KeyAt(row, x)];
      if (count > maxCount) maxCount = count;
    }

  // The hash walk visits buckets in ascending order and each bucket's colours in the order
  // they were first met, so the winner is the most frequent colour with the smallest bucket,
  // first met within it: exactly the first such pixel of a second scan with a smaller bucket.
  std::uint32_t bestKey = 0;
  std::uint32_t bestBucket = kBucketMask + 1;
  for (const std::uint8_t* row : rows) {
    for (int x = 0; x < width && bestBucket != 0; ++x) {
      const std::uint32_t key = KeyAt(row, x);
      if (counts[key] != maxCount) continue;
      const std::uint32_t bucket = key & kBucketMask;
      if (bucket < bestBucket) {
        bestBucket = bucket;
        bestKey = key;
      }
    }
    if (bestBucket == 0) break;  // nothing can come before bucket 0
  }
  return TColorCount{ColorOfKey(bestKey), maxCount};
}

}  // namespace tw
