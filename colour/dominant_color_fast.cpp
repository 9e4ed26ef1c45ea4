#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <vector>

#include "colour/dominant_color.h"

namespace tw {
namespace {

constexpr std::size_t kColorCount = std::size_t{1} << 24;
constexpr std::uint32_t kBucketMask = (1u << kDominantHashBits) - 1;
// 16-bit counters halve the table that a many-coloured picture touches (32 MiB instead of
// 64): fewer pages to fault in and fewer cache misses. A colour met 65535 times keeps that
// value as a mark and counts on in a small side table.
constexpr std::uint16_t kSpilled = 0xFFFF;

struct TFreeDeleter {
  void operator()(std::uint16_t* p) const { std::free(p); }
};
using TCountTable = std::unique_ptr<std::uint16_t[], TFreeDeleter>;

// calloc hands out fresh zero pages for a table this large, so only the pages of colours that
// occur are ever touched: the memory used grows with the picture's colours, not with 2^24.
TCountTable AllocateCountTable() {
  return TCountTable(static_cast<std::uint16_t*>(std::calloc(kColorCount, sizeof(std::uint16_t))));
}

inline std::uint32_t KeyAt(const std::uint8_t* pixel) {
  return (std::uint32_t{pixel[2]} << 16) | (std::uint32_t{pixel[1]} << 8) | pixel[0];
}

TRGB ColorOfKey(std::uint32_t key) {
  return TRGB{static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(key >> 8),
              static_cast<std::uint8_t>(key >> 16)};
}

// The colours that have the highest count so far and lie in the smallest bucket among those:
// the only ones the hash walk can still pick. A colour reaches each count exactly once, so a
// colour whose final count is the maximum is noted when it gets there and never dropped
// later; several notes share one bucket (at most 2^11 colours fit in one).
class TLeaders {
 public:
  void Note(std::uint32_t key, std::uint64_t count) {
    const std::uint32_t bucket = key & kBucketMask;
    if (count > fCount || bucket < fBucket) {
      fCount = count;
      fBucket = bucket;
      fKeys.assign(1, key);
    } else if (bucket == fBucket) {
      fKeys.push_back(key);
    }
  }
  std::uint64_t Count() const { return fCount; }
  const std::vector<std::uint32_t>& Keys() const { return fKeys; }
  bool Has(std::uint32_t key) const {
    if ((key & kBucketMask) != fBucket) return false;
    for (const std::uint32_t k : fKeys)
      if (k == key) return true;
    return false;
  }

 private:
  std::uint64_t fCount = 0;
  std::uint32_t fBucket = kBucketMask + 1;
  std::vector<std::uint32_t> fKeys;
};

// Counts of the colours that went past the 16-bit counters.
class TSpillCounts {
 public:
  std::uint64_t Increment(std::uint32_t key) {
    if (key != fLastKey || fLast == nullptr) {
      // The first time, on the 65535th pixel: the 65534 before it were counted in 16 bits.
      fLast = &fCounts.try_emplace(key, kSpilled - 1).first->second;
      fLastKey = key;
    }
    return ++*fLast;
  }

 private:
  std::unordered_map<std::uint32_t, std::uint64_t> fCounts;  // node addresses stay put
  std::uint32_t fLastKey = 0;
  std::uint64_t* fLast = nullptr;  // unowned; the entry of fLastKey
};

// Among several leaders of one bucket the hash walk takes the one met first.
std::uint32_t FirstMet(std::span<const std::uint8_t* const> rows, int width,
                       const TLeaders& leaders) {
  for (const std::uint8_t* row : rows)
    for (int x = 0; x < width; ++x) {
      const std::uint32_t key = KeyAt(row + 3 * static_cast<std::size_t>(x));
      if (leaders.Has(key)) return key;
    }
  return leaders.Keys().front();
}

}  // namespace

TColorCount CountDominantColor24(std::span<const std::uint8_t* const> rows, int width) {
  if (width <= 0 || rows.empty()) return {};
  TCountTable counts = AllocateCountTable();
  if (!counts) return CountDominantColor24ByHash(rows, width);

  // The hash walk visits buckets in ascending order and each bucket's colours in the order
  // they were first met, so the winner is the most frequent colour with the smallest bucket,
  // the first met among several there.
  TLeaders leaders;
  TSpillCounts spilled;
  std::uint64_t leaderCount = 0;  // leaders.Count(), kept in a register
  for (const std::uint8_t* row : rows) {
    const std::uint8_t* pixel = row;
    const std::uint8_t* const end = row + 3 * static_cast<std::size_t>(width);
    for (; pixel != end; pixel += 3) {
      const std::uint32_t key = KeyAt(pixel);
      std::uint16_t& slot = counts[key];
      std::uint64_t count;
      if (slot != kSpilled) [[likely]] {
        count = ++slot;
        if (count == kSpilled) count = spilled.Increment(key);
      } else {
        count = spilled.Increment(key);
      }
      if (count >= leaderCount) [[unlikely]] {
        leaders.Note(key, count);
        leaderCount = leaders.Count();
      }
    }
  }
  if (leaders.Keys().empty()) return {};
  const std::uint32_t winner =
      leaders.Keys().size() == 1 ? leaders.Keys().front() : FirstMet(rows, width, leaders);
  return TColorCount{ColorOfKey(winner), leaders.Count()};
}

}  // namespace tw
