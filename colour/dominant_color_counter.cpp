#include "colour/dominant_color_counter.h"

#include <algorithm>
#include <bit>
#include <unordered_map>
#include <vector>

#include "platform/zeroed_block.h"

namespace tw {
namespace {

constexpr std::uint64_t kColorCount = std::uint64_t{1} << 24;
constexpr std::uint32_t kBucketMask = (1u << kDominantHashBits) - 1;
// 16-bit counters halve the table that a many-coloured picture touches (32 MiB instead of
// 64): fewer pages to fault in and fewer cache misses. A colour met 65535 times keeps that
// value as a mark and counts on in a small side table.
constexpr std::uint16_t kSpilled = 0xFFFF;
// Below this many pixels the tables are touched in too few places for huge pages to pay.
constexpr std::uint64_t kHugePagePixels = std::uint64_t{1} << 20;

inline std::uint32_t KeyAt(const std::uint8_t* pixel) {
  return (std::uint32_t{pixel[2]} << 16) | (std::uint32_t{pixel[1]} << 8) | pixel[0];
}

TRGB ColorOfKey(std::uint32_t key) {
  return TRGB{static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(key >> 8),
              static_cast<std::uint8_t>(key >> 16)};
}

}  // namespace

// The colours that have the highest count so far and lie in the smallest bucket among those:
// the only ones the hash walk can still pick. A colour reaches each count exactly once, so a
// colour whose final count is the maximum is noted when it gets there and never dropped
// later; several notes share one bucket (at most 2^11 colours fit in one).
class TDominantColorCounter24::TLeaders {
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
    return (key & kBucketMask) == fBucket &&
           std::find(fKeys.begin(), fKeys.end(), key) != fKeys.end();
  }

 private:
  std::uint64_t fCount = 0;
  std::uint32_t fBucket = kBucketMask + 1;
  std::vector<std::uint32_t> fKeys;
};

// Counts of the colours that went past the 16-bit counters.
class TDominantColorCounter24::TSpillCounts {
 public:
  std::uint64_t Increment(std::uint32_t key) {
    if (key != fLastKey || fLast == nullptr) {
      // The first time, on the 65535th pixel: the 65534 before it were counted in 16 bits.
      fLast = &fCounts.try_emplace(key, kSpilled - 1).first->second;
      fLastKey = key;
    }
    return ++*fLast;
  }
  // n more pixels of key; returns its count.
  std::uint64_t Add(std::uint32_t key, std::uint64_t n) {
    std::uint64_t& count = fCounts.try_emplace(key, kSpilled - 1).first->second;
    count += n;
    return count;
  }

 private:
  std::unordered_map<std::uint32_t, std::uint64_t> fCounts;  // node addresses stay put
  std::uint32_t fLastKey = 0;
  std::uint64_t* fLast = nullptr;  // unowned; the entry of fLastKey
};

TDominantColorCounter24::TDominantColorCounter24(std::uint64_t pixels)
    : fLeaders(std::make_unique<TLeaders>()), fSpilled(std::make_unique<TSpillCounts>()) {
  const bool huge = pixels >= kHugePagePixels;
  fCounts = TZeroedBlock::Allocate(kColorCount * sizeof(std::uint16_t), huge);
  // One entry more than colours can be met: the hot loop stores every pixel's key at the end
  // of the list and only advances past it for a colour met the first time.
  const std::uint64_t entries = std::min(pixels, kColorCount) + 1;
  fFirstMet = TZeroedBlock::Allocate(entries * sizeof(std::uint32_t), huge);
  fPixelsLeft = pixels;
}

TDominantColorCounter24::~TDominantColorCounter24() = default;

bool TDominantColorCounter24::IsReady() const {
  return fCounts && fFirstMet;
}

std::uint64_t TDominantColorCounter24::CountOfPixelAfterFirst(std::uint32_t key) {
  return fSpilled->Increment(key);
}

void TDominantColorCounter24::AddRow(const std::uint8_t* row, int width) {
  if (!IsReady() || width <= 0 || static_cast<std::uint64_t>(width) > fPixelsLeft) return;
  fPixelsLeft -= static_cast<std::uint64_t>(width);
  auto* counts = reinterpret_cast<std::uint16_t*>(fCounts->Data());
  auto* met = reinterpret_cast<std::uint32_t*>(fFirstMet->Data());
  std::uint64_t metCount = fMetCount;
  std::uint64_t leaderCount = fLeaderCount;
  const std::uint8_t* const end = row + 3 * static_cast<std::size_t>(width);
  for (const std::uint8_t* pixel = row; pixel != end; pixel += 3) {
    const std::uint32_t key = KeyAt(pixel);
    std::uint16_t& slot = counts[key];
    std::uint64_t count;
    if (slot != kSpilled) [[likely]] {
      count = ++slot;
      if (count == kSpilled) count = CountOfPixelAfterFirst(key);
    } else {
      count = CountOfPixelAfterFirst(key);
    }
    met[metCount] = key;
    metCount += count == 1;
    if (count >= leaderCount) [[unlikely]] {
      fLeaders->Note(key, count);
      leaderCount = fLeaders->Count();
    }
  }
  fMetCount = metCount;
  fLeaderCount = leaderCount;
}

void TDominantColorCounter24::AddRepeated(const std::uint8_t* pixel, std::uint64_t n) {
  if (!IsReady() || n == 0 || n > fPixelsLeft) return;
  fPixelsLeft -= n;
  const std::uint32_t key = KeyAt(pixel);
  std::uint16_t& slot = reinterpret_cast<std::uint16_t*>(fCounts->Data())[key];
  if (slot == 0) reinterpret_cast<std::uint32_t*>(fFirstMet->Data())[fMetCount++] = key;
  std::uint64_t count;
  if (slot != kSpilled && slot + n < kSpilled) {
    slot = static_cast<std::uint16_t>(slot + n);
    count = slot;
  } else {
    // The spill table starts a colour at 65534; the counts up to there come from the slot.
    const std::uint64_t before = slot;
    slot = kSpilled;
    count = before == kSpilled ? fSpilled->Add(key, n)
                               : fSpilled->Add(key, before + n - (kSpilled - 1));
  }
  // No other colour changes meanwhile, so noting the final count is the same as noting each.
  if (count >= fLeaderCount) {
    fLeaders->Note(key, count);
    fLeaderCount = fLeaders->Count();
  }
}

TColorCount TDominantColorCounter24::Result() const {
  const std::vector<std::uint32_t>& keys = fLeaders->Keys();
  if (keys.empty()) return {};
  std::uint32_t winner = keys.front();
  if (keys.size() > 1) {
    // The hash walk visits a bucket's colours in the order they were first met.
    const auto* met = reinterpret_cast<const std::uint32_t*>(fFirstMet->Data());
    for (std::uint64_t i = 0; i < fMetCount; ++i)
      if (fLeaders->Has(met[i])) {
        winner = met[i];
        break;
      }
  }
  return TColorCount{ColorOfKey(winner), fLeaders->Count()};
}

void TDominantColorCounter1::AddRow(const std::uint8_t* row, int width) {
  if (width <= 0) return;
  const auto fullBytes = static_cast<std::size_t>(width / 8);
  const int tailBits = width % 8;
  // Rows are padded to whole bytes; the padding bits are not pixels.
  const auto tailMask = static_cast<std::uint8_t>(0xFF00u >> tailBits);
  for (std::size_t i = 0; i < fullBytes; ++i) fOnes += static_cast<unsigned>(std::popcount(row[i]));
  if (tailBits != 0)
    fOnes +=
        static_cast<unsigned>(std::popcount(static_cast<std::uint8_t>(row[fullBytes] & tailMask)));
  fPixels += static_cast<std::uint64_t>(width);
}

void TDominantColorCounter1::AddZeroRows(std::uint64_t rows, int width) {
  if (width > 0) fPixels += rows * static_cast<std::uint64_t>(width);
}

TColorCount TDominantColorCounter1::Result() const {
  if (fPixels == 0) return {};
  const std::uint64_t zeros = fPixels - fOnes;
  if (zeros > fOnes) return TColorCount{TRGB{0, 0, 0}, zeros};
  return TColorCount{TRGB{255, 255, 255}, fOnes};
}

}  // namespace tw
