// A row sink that counts the dominant colour of the rows a reader hands over. With more than
// one core the counting runs on a worker thread a few rows behind the reader, so that
// decoding and counting overlap; when the reader is the faster, its thread counts the batches
// the worker cannot keep up with in a second counter. The result is the same either way.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "colour/dominant_color.h"
#include "colour/dominant_color_counter.h"
#include "imageio/row_pipe.h"
#include "imageio/row_sink.h"

namespace tw {

class TDominantColorSink final : public TRowSink {
 public:
  enum class TThreading { kAuto, kInline };

  explicit TDominantColorSink(TThreading threading = TThreading::kAuto);
  ~TDominantColorSink() override;
  TDominantColorSink(const TDominantColorSink&) = delete;
  TDominantColorSink& operator=(const TDominantColorSink&) = delete;

  // Takes 24-bit RGB and 1-bit pictures of at least one pixel whose bitmap could be had.
  bool Begin(int width, int height, TImgPixelFormat format) override;
  uint8_t* NextRow() override;
  void CommitRow() override;
  void Abandon() override;
  void UseMemoryBudget(TMemoryBudget* budget) override;

  bool HasBegun() const { return fPipe != nullptr; }
  int Width() const { return fWidth; }
  int Height() const { return fHeight; }
  bool RunsWorker() const { return fPipe && fPipe->RunsWorker(); }

  // Counts the rows never committed as zero rows and gives the most frequent colour; none when
  // nothing began or the counting failed. Call once, after the reader is done.
  std::optional<TColorCount> Finish();

 private:
  void CountRows(const uint8_t* rows, int count, int64_t firstRow);
  // One batch of 24-bit rows into the worker's or the reader's thread's counter.
  void CountBatch(TDominantColorCounter24& counter, const uint8_t* rows, int count,
                  int64_t firstRow) const;

  TThreading fThreading;
  TMemoryBudget* fBudget = nullptr;  // unowned
  TBudgetReservation fCounterTables;
  TBudgetReservation fHelperCounterTables;
  int fWidth = 0;
  int fHeight = 0;
  size_t fRowBytes = 0;
  std::unique_ptr<TDominantColorCounter24> fCounter24;        // the worker's
  std::unique_ptr<TDominantColorCounter24> fHelperCounter24;  // the reader's thread's
  TDominantColorCounter1 fCounter1;
  std::unique_ptr<TRowPipe> fPipe;  // last: its worker uses the counters
};

}  // namespace tw
