#include "colour/dominant_color_counter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include "platform/zeroed_block.h"

namespace tw {
namespace {

constexpr std::uint64_t kColorCount = std::uint64_t{1} << 24;
constexpr std::uint32_t kBucketMask = (1u << kDominantHashBits) - 1;
constexpr std::uint32_t kNoKey = 0xFFFFFFFF;  // no 24-bit colour
// 16-bit counters halve the table that a many-coloured picture touches (32 MiB instead of
// 64): fewer pages to fault in and fewer cache misses. A colour met 65535 times keeps that
// value as a mark and counts on in a small side table.
constexpr std::uint16_t kSpilled = 0xFFFF;
// Below this many pixels the list of colours met is too short for huge pages to pay.
constexpr std::uint64_t kHugePagePixels = std::uint64_t{1} << 20;

inline std::uint32_t KeyAt(const std::uint8_t* pixel) {
  return (std::uint32_t{pixel[2]} << 16) | (std::uint32_t{pixel[1]} << 8) | pixel[0];
}

// Counters sit in the order of the colour's bits interleaved (red, green and blue from the
// top bit down), so that similar colours, as neighbouring pixels of a photo have, share
// cache lines and pages instead of lying 64 KiB apart for a step in red. A photo then
// touches a small part of the table.
struct TInterleave {
  std::array<std::uint32_t, 256> red{}, green{}, blue{};
  constexpr TInterleave() {
    for (std::uint32_t v = 0; v < 256; ++v) {
      std::uint32_t spread = 0;
      for (int bit = 0; bit < 8; ++bit) spread |= ((v >> bit) & 1u) << (3 * bit);
      red[v] = spread << 2;
      green[v] = spread << 1;
      blue[v] = spread;
    }
  }
};
constexpr TInterleave kInterleave;

inline std::uint32_t SlotOfKey(std::uint32_t key) {
  return kInterleave.red[key >> 16] | kInterleave.green[(key >> 8) & 0xFF] |
         kInterleave.blue[key & 0xFF];
}

// Whether the 24 bytes (eight pixels) at p repeat the pixel before p; p - 3 must be readable.
inline std::uint64_t Load64(const std::uint8_t* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

inline bool RepeatsPreviousPixel(const std::uint8_t* p) {
  return ((Load64(p) ^ Load64(p - 3)) | (Load64(p + 8) ^ Load64(p + 5)) |
          (Load64(p + 16) ^ Load64(p + 13))) == 0;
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
    // The usual case in a picture of one main colour: the sole leader counts on.
    if (fKeys.size() == 1 && fKeys.front() == key) {
      fCount = count;
      return;
    }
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

// Counts of the colours that went past the 16-bit counters: an open-addressing table, since
// a picture with a few huge shares (a dithered two-colour picture, say) asks for one of them
// at nearly every pixel. Few colours ever get here: one per 65535 pixels at most.
class TDominantColorCounter24::TSpillCounts {
 public:
  // n more pixels of key; returns its count. A colour enters at 65534, the pixels its 16-bit
  // counter held.
  std::uint64_t Add(std::uint32_t key, std::uint64_t n) {
    if ((fUsed + 1) * 2 > fKeys.size()) Grow();
    std::size_t at = SlotOf(key);
    while (fKeys[at] != key) {
      if (fKeys[at] == kEmpty) {
        fKeys[at] = key;
        fCounts[at] = kSpilled - 1;
        ++fUsed;
        break;
      }
      at = (at + 1) & (fKeys.size() - 1);
    }
    fCounts[at] += n;
    return fCounts[at];
  }

  // The count of a colour that went past its 16-bit counter.
  std::uint64_t Get(std::uint32_t key) const {
    for (std::size_t at = SlotOf(key);; at = (at + 1) & (fKeys.size() - 1)) {
      if (fKeys[at] == key) return fCounts[at];
      if (fKeys[at] == kEmpty) return 0;
    }
  }

 private:
  static constexpr std::uint32_t kEmpty = kNoKey;

  std::size_t SlotOf(std::uint32_t key) const {
    return static_cast<std::size_t>((key * 0x9E3779B1u) >> (32 - fBits));
  }
  void Grow() {
    std::vector<std::uint32_t> keys(std::size_t{1} << (fBits + 1), kEmpty);
    std::vector<std::uint64_t> counts(keys.size(), 0);
    keys.swap(fKeys);
    counts.swap(fCounts);
    ++fBits;
    fUsed = 0;
    for (std::size_t i = 0; i < keys.size(); ++i)
      if (keys[i] != kEmpty) {
        std::size_t at = SlotOf(keys[i]);
        while (fKeys[at] != kEmpty) at = (at + 1) & (fKeys.size() - 1);
        fKeys[at] = keys[i];
        fCounts[at] = counts[i];
        ++fUsed;
      }
  }

  int fBits = 3;
  std::vector<std::uint32_t> fKeys = std::vector<std::uint32_t>(8, kEmpty);
  std::vector<std::uint64_t> fCounts = std::vector<std::uint64_t>(8, 0);
  std::size_t fUsed = 0;
};

TDominantColorCounter24::TDominantColorCounter24(std::uint64_t pixels)
    : fLeaders(std::make_unique<TLeaders>()), fSpilled(std::make_unique<TSpillCounts>()) {
  // Ordinary pages for the counts: with the interleaved order a photo touches a fraction of
  // the table, and only the pages touched are ever faulted in.
  fCounts = TZeroedBlock::Allocate(kColorCount * sizeof(std::uint16_t), false);
  const bool huge = pixels >= kHugePagePixels;
  // An entry for every colour that can be met.
  const std::uint64_t entries = std::max<std::uint64_t>(std::min(pixels, kColorCount), 1);
  fFirstMet = TZeroedBlock::Allocate(entries * sizeof(std::uint32_t), huge);
  fPixelsLeft = pixels;
}

TDominantColorCounter24::~TDominantColorCounter24() = default;

std::uint64_t TDominantColorCounter24::TableBytes(std::uint64_t pixels) {
  const std::uint64_t entries = std::max<std::uint64_t>(std::min(pixels, kColorCount), 1);
  return kColorCount * sizeof(std::uint16_t) + entries * sizeof(std::uint32_t) +
         sizeof(TTouchedPages);
}

bool TDominantColorCounter24::IsReady() const {
  return fCounts && fFirstMet;
}

std::uint64_t TDominantColorCounter24::SpillRun(std::uint32_t key, std::uint16_t& slot,
                                                std::uint64_t n) {
  const std::uint64_t before = slot;
  slot = kSpilled;
  // The spill table starts a colour at 65534; its counts up to there are the slot's.
  return before == kSpilled ? fSpilled->Add(key, n)
                            : fSpilled->Add(key, before + n - (kSpilled - 1));
}

void TDominantColorCounter24::TouchPage(std::uint16_t& slot, std::uint32_t at) {
  // Counters not yet touched are zero, so this changes no count; volatile keeps the store.
  *static_cast<volatile std::uint16_t*>(&slot) = 0;
  fTouchedPages.Add(at);
}

std::uint64_t TDominantColorCounter24::NoteLeader(std::uint32_t key, std::uint64_t count) {
  fLeaders->Note(key, count);
  return fLeaders->Count();
}

// Counts n more pixels of key with the hot loop's state in the caller's locals, which stay in
// registers; only the rare steps leave the loop.
struct TDominantColorCounter24::TRunCounter {
  TDominantColorCounter24& counter;
  std::uint16_t* const counts;
  std::uint32_t* const met;
  std::uint64_t metCount;
  std::uint64_t leaderCount;

  [[gnu::always_inline]] void Count(std::uint32_t key, std::uint64_t n) {
    const std::uint32_t at = SlotOfKey(key);
    std::uint16_t& slot = counts[at];
    if (!counter.fTouchedPages.Has(at)) [[unlikely]]
      counter.TouchPage(slot, at);
    const std::uint64_t before = slot;
    std::uint64_t count = before + n;
    if (count < kSpilled) [[likely]]
      slot = static_cast<std::uint16_t>(count);
    else
      count = counter.SpillRun(key, slot, n);
    // New colours are few beside the pixels, so the branch is well predicted.
    if (before == 0) [[unlikely]]
      met[metCount++] = key;
    if (count >= leaderCount) [[unlikely]]
      leaderCount = counter.NoteLeader(key, count);
  }
};

void TDominantColorCounter24::AddRow(const std::uint8_t* row, int width) {
  if (!IsReady() || width <= 0 || static_cast<std::uint64_t>(width) > fPixelsLeft) return;
  fPixelsLeft -= static_cast<std::uint64_t>(width);
  TRunCounter runs{*this, reinterpret_cast<std::uint16_t*>(fCounts->Data()),
                   reinterpret_cast<std::uint32_t*>(fFirstMet->Data()), fMetCount, fLeaderCount};
  // The sole leader, once past its 16-bit counter, would take the slow way at every pixel of
  // it; its pixels in the row are summed apart and counted once at the row's end. Colours
  // noted as leaders meanwhile are noted again or dropped when it is counted.
  const std::uint32_t hot = SpilledSoleLeader();
  std::uint64_t hotPixels = 0;
  const auto count = [&](std::uint32_t key, std::uint64_t n) {
    if (key == hot)
      hotPixels += n;
    else
      runs.Count(key, n);
  };
  // Pixels are counted one by one: in a photo neighbours seldom repeat, and a test for a
  // repeat at every pixel would be mispredicted too often. Every eight pixels a cheaper test
  // looks for a flat stretch, whose pixels are then counted at once, eight per step: no
  // other colour changes meanwhile, so noting the final count is the same as noting each.
  const std::uint8_t* const end = row + 3 * static_cast<std::size_t>(width);
  count(KeyAt(row), 1);
  const std::uint8_t* pixel = row + 3;
  while (end - pixel >= 24) {
    if (RepeatsPreviousPixel(pixel)) {
      std::uint64_t run = 8;
      pixel += 24;
      while (end - pixel >= 24 && RepeatsPreviousPixel(pixel)) {
        run += 8;
        pixel += 24;
      }
      count(KeyAt(pixel - 3), run);
      continue;
    }
    for (int i = 0; i < 8; ++i, pixel += 3) count(KeyAt(pixel), 1);
  }
  for (; pixel != end; pixel += 3) count(KeyAt(pixel), 1);
  if (hotPixels != 0) runs.Count(hot, hotPixels);
  fMetCount = runs.metCount;
  fLeaderCount = runs.leaderCount;
}

std::uint32_t TDominantColorCounter24::SpilledSoleLeader() const {
  const std::vector<std::uint32_t>& keys = fLeaders->Keys();
  return keys.size() == 1 && SlotValue(keys.front()) == kSpilled ? keys.front() : kNoKey;
}

std::uint16_t TDominantColorCounter24::SlotValue(std::uint32_t key) const {
  return reinterpret_cast<const std::uint16_t*>(fCounts->Data())[SlotOfKey(key)];
}

void TDominantColorCounter24::AddRepeated(const std::uint8_t* pixel, std::uint64_t n) {
  if (!IsReady() || n == 0 || n > fPixelsLeft) return;
  fPixelsLeft -= n;
  TRunCounter runs{*this, reinterpret_cast<std::uint16_t*>(fCounts->Data()),
                   reinterpret_cast<std::uint32_t*>(fFirstMet->Data()), fMetCount, fLeaderCount};
  runs.Count(KeyAt(pixel), n);
  fMetCount = runs.metCount;
  fLeaderCount = runs.leaderCount;
}

TColorCount TDominantColorCounter24::Result() const {
  const std::vector<std::uint32_t>& keys = fLeaders->Keys();
  if (keys.empty()) return {};
  // The hash walk visits a bucket's colours in the order they were first met.
  const std::uint32_t winner = keys.size() == 1 ? keys.front() : FirstMetOf(keys, {this});
  return TColorCount{ColorOfKey(winner), fLeaders->Count()};
}

void TDominantColorCounter24::StartBatch(std::uint64_t firstRow) {
  fBatchStarts.push_back(TBatchStart{firstRow, fMetCount});
}

std::uint64_t TDominantColorCounter24::CountOf(std::uint32_t key) const {
  const std::uint16_t count = SlotValue(key);
  return count == kSpilled ? fSpilled->Get(key) : count;
}

const std::uint32_t* TDominantColorCounter24::MetList() const {
  return reinterpret_cast<const std::uint32_t*>(fFirstMet->Data());
}

void TDominantColorCounter24::FindFirstMet(const std::vector<std::uint32_t>& keys,
                                           std::vector<TPlace>& places) const {
  const std::uint32_t bucket = keys.front() & kBucketMask;
  const std::uint32_t* met = MetList();
  auto batch = fBatchStarts.begin();
  for (std::uint64_t i = 0; i < fMetCount; ++i) {
    if ((met[i] & kBucketMask) != bucket) continue;
    const auto found = std::find(keys.begin(), keys.end(), met[i]);
    if (found == keys.end()) continue;
    // The batch that met it: the last one starting at or before this place in the list.
    while (batch != fBatchStarts.end() && batch + 1 != fBatchStarts.end() &&
           (batch + 1)->metCount <= i)
      ++batch;
    const bool batched = batch != fBatchStarts.end() && batch->metCount <= i;
    const std::uint64_t firstRow = batched ? batch->firstRow : 0;
    TPlace& place = places[static_cast<std::size_t>(found - keys.begin())];
    place = std::min(place, TPlace{firstRow, i});
  }
}

std::uint32_t TDominantColorCounter24::FirstMetOf(
    const std::vector<std::uint32_t>& keys,
    std::initializer_list<const TDominantColorCounter24*> counters) {
  // Batches are disjoint runs of rows, so the first rows of their batches order colours met
  // by different counters, and the order of one counter's list orders those of one batch.
  constexpr std::uint64_t kNever = ~std::uint64_t{0};
  std::vector<TPlace> places(keys.size(), TPlace{kNever, kNever});
  for (const TDominantColorCounter24* counter : counters) counter->FindFirstMet(keys, places);
  const auto first = std::min_element(places.begin(), places.end());
  return keys[static_cast<std::size_t>(first - places.begin())];
}

TColorCount TDominantColorCounter24::MergedResult(const TDominantColorCounter24& a,
                                                  const TDominantColorCounter24& b) {
  if (!a.IsReady() || !b.IsReady()) return {};
  // Only two kinds of colour can win: one that b met, whose count is the sum of both
  // counters', and one that b never met but leads a's counts. A colour b never met that does
  // not lead a has a smaller count than a's leaders, or the same in a later bucket.
  TLeaders leaders;
  for (const std::uint32_t key : a.fLeaders->Keys()) {
    const std::uint64_t count = a.CountOf(key) + b.CountOf(key);
    if (count >= leaders.Count()) leaders.Note(key, count);
  }
  // No colour counts more in a than a's leaders: one whose count in b cannot make up the
  // difference to the leaders so far is passed over without a look at a's table.
  const std::uint64_t mostInA = a.fLeaders->Count();
  const std::uint32_t* met = b.MetList();
  for (std::uint64_t i = 0; i < b.fMetCount; ++i) {
    const std::uint64_t inB = b.CountOf(met[i]);
    if (inB + mostInA < leaders.Count() || a.fLeaders->Has(met[i])) continue;
    const std::uint64_t count = a.CountOf(met[i]) + inB;
    if (count >= leaders.Count()) leaders.Note(met[i], count);
  }
  const std::vector<std::uint32_t>& keys = leaders.Keys();
  if (keys.empty()) return {};
  const std::uint32_t winner = keys.size() == 1 ? keys.front() : FirstMetOf(keys, {&a, &b});
  return TColorCount{ColorOfKey(winner), leaders.Count()};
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
