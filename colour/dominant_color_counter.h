// Exact dominant-colour counting that takes a picture's rows as they arrive, top row first, so
// that a reader can hand over each row the moment it is decoded and the picture need not be
// kept. The result equals the THash1 table walk's, tie-break included.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "colour/dominant_color.h"

namespace tw {

class TZeroedBlock;

// Counts 24-bit rows (blue, green, red) in a flat table indexed by colour. Among equally
// frequent colours the one with the smallest hash bucket wins, and within a bucket the one
// met first, which is what walking the hash table gives.
class TDominantColorCounter24 {
 public:
  // pixels: the most pixels that will be added; any beyond are not counted.
  explicit TDominantColorCounter24(std::uint64_t pixels);
  ~TDominantColorCounter24();
  TDominantColorCounter24(const TDominantColorCounter24&) = delete;
  TDominantColorCounter24& operator=(const TDominantColorCounter24&) = delete;

  // The bytes of the tables a counter for pixels allocates at once (the leaders and spilled
  // counts grow, rarely, beyond it).
  static std::uint64_t TableBytes(std::uint64_t pixels);

  // False when the tables could not be had; nothing may be added then.
  bool IsReady() const;
  // Counts width pixels of row (3 * width bytes).
  void AddRow(const std::uint8_t* row, int width);
  // Counts n pixels of one colour (blue, green, red) in a row, as n AddRow pixels would.
  void AddRepeated(const std::uint8_t* pixel, std::uint64_t n);
  // The most frequent colour so far and its count; a zero count when nothing was added.
  TColorCount Result() const;

  // A picture's rows may be counted in batches shared between two counters, one thread each.
  // Each counter is told where each of its batches starts, before the batch's rows; firstRow
  // orders the batches of both in the picture.
  void StartBatch(std::uint64_t firstRow);
  // The most frequent colour of a picture whose batches a and b counted between them, as one
  // counter given every row in order would give it.
  static TColorCount MergedResult(const TDominantColorCounter24& a,
                                  const TDominantColorCounter24& b);

 private:
  class TLeaders;
  class TSpillCounts;

  struct TRunCounter;

  // The rare steps of counting, out of the hot loop: a count that leaves its 16-bit slot, and
  // a count that reaches the leaders'. Both return the colour's or the leaders' new count.
  [[gnu::noinline]] std::uint64_t SpillRun(std::uint32_t key, std::uint16_t& slot, std::uint64_t n);
  [[gnu::noinline]] std::uint64_t NoteLeader(std::uint32_t key, std::uint64_t count);
  // The first use of a page of counters writes before it reads. A read first would map the
  // shared zero page, and the write after it would replace that page at the cost of a TLB
  // flush on every other core running the process.
  [[gnu::noinline]] void TouchPage(std::uint16_t& slot, std::uint32_t at);

  // Which pages of counters have been written, a bit each.
  class TTouchedPages {
   public:
    bool Has(std::uint32_t slot) const { return (fBits[slot >> kWordShift] >> Bit(slot)) & 1; }
    void Add(std::uint32_t slot) { fBits[slot >> kWordShift] |= std::uint64_t{1} << Bit(slot); }

   private:
    static constexpr int kPageShift = 11;  // 2048 counters of 16 bits make a 4 KiB page
    static constexpr int kWordShift = kPageShift + 6;
    static unsigned Bit(std::uint32_t slot) { return (slot >> kPageShift) & 63; }
    std::uint64_t fBits[(std::uint32_t{1} << 24) >> kWordShift] = {};
  };

  // Where a colour was first met: the first row of the batch and its place in the list of
  // colours met.
  using TPlace = std::pair<std::uint64_t, std::uint64_t>;
  struct TBatchStart {
    std::uint64_t firstRow;
    std::uint64_t metCount;
  };

  // The leader when it is alone and counts past its 16-bit counter; none otherwise.
  std::uint32_t SpilledSoleLeader() const;
  // The key's 16-bit counter: its count, or kSpilled once the side table holds it.
  std::uint16_t SlotValue(std::uint32_t key) const;
  std::uint64_t CountOf(std::uint32_t key) const;
  const std::uint32_t* MetList() const;
  // The places of keys, all of one bucket; keys never met keep their place.
  void FindFirstMet(const std::vector<std::uint32_t>& keys, std::vector<TPlace>& places) const;
  // The key of keys, all of one bucket, that any of the counters met first.
  static std::uint32_t FirstMetOf(const std::vector<std::uint32_t>& keys,
                                  std::initializer_list<const TDominantColorCounter24*> counters);

  std::unique_ptr<TZeroedBlock> fCounts;    // 2^24 16-bit counts
  std::unique_ptr<TZeroedBlock> fFirstMet;  // every colour met, in the order first met
  std::uint64_t fMetCount = 0;
  std::uint64_t fPixelsLeft = 0;  // of those announced
  std::unique_ptr<TLeaders> fLeaders;
  std::unique_ptr<TSpillCounts> fSpilled;
  std::uint64_t fLeaderCount = 0;  // fLeaders' count, kept at hand for the hot loop
  std::vector<TBatchStart> fBatchStarts;
  TTouchedPages fTouchedPages;
};

// Counts 1-bit rows, leftmost pixel in the most significant bit; black (bit 0) wins only when
// it has strictly more pixels than white.
class TDominantColorCounter1 {
 public:
  void AddRow(const std::uint8_t* row, int width);
  // Counts rows rows of zero bytes (black) of width pixels.
  void AddZeroRows(std::uint64_t rows, int width);
  TColorCount Result() const;

 private:
  std::uint64_t fOnes = 0;
  std::uint64_t fPixels = 0;
};

}  // namespace tw
