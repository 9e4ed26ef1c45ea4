// Exact dominant-colour counting that takes a picture's rows as they arrive, top row first, so
// that a reader can hand over each row the moment it is decoded and the picture need not be
// kept. The result equals the THash1 table walk's, tie-break included.
#pragma once

#include <cstdint>
#include <memory>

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

  // False when the tables could not be had; nothing may be added then.
  bool IsReady() const;
  // Counts width pixels of row (3 * width bytes).
  void AddRow(const std::uint8_t* row, int width);
  // Counts n pixels of one colour (blue, green, red) in a row, as n AddRow pixels would.
  void AddRepeated(const std::uint8_t* pixel, std::uint64_t n);
  // The most frequent colour so far and its count; a zero count when nothing was added.
  TColorCount Result() const;

 private:
  class TLeaders;
  class TSpillCounts;

  struct TRunCounter;

  // The rare steps of counting, out of the hot loop: a count that leaves its 16-bit slot, and
  // a count that reaches the leaders'. Both return the colour's or the leaders' new count.
  [[gnu::noinline]] std::uint64_t SpillRun(std::uint32_t key, std::uint16_t& slot, std::uint64_t n);
  [[gnu::noinline]] std::uint64_t NoteLeader(std::uint32_t key, std::uint64_t count);

  std::unique_ptr<TZeroedBlock> fCounts;    // 2^24 16-bit counts
  std::unique_ptr<TZeroedBlock> fFirstMet;  // every colour met, in the order first met
  std::uint64_t fMetCount = 0;
  std::uint64_t fPixelsLeft = 0;  // of those announced
  std::unique_ptr<TLeaders> fLeaders;
  std::unique_ptr<TSpillCounts> fSpilled;
  std::uint64_t fLeaderCount = 0;  // fLeaders' count, kept at hand for the hot loop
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
