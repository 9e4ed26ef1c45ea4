// A row sink that counts the dominant colour of the rows a reader hands over. With more than
// one core the counting runs on a worker thread a few rows behind the reader, so that
// decoding and counting overlap; the result is the same either way.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "colour/dominant_color.h"
#include "colour/dominant_color_counter.h"
#include "imageio/row_sink.h"

namespace tw {

class TDominantColorSink final : public TRowSink {
 public:
  enum class TThreading { kAuto, kInline };

  explicit TDominantColorSink(TThreading threading = TThreading::kAuto);
  ~TDominantColorSink() override;
  TDominantColorSink(const TDominantColorSink&) = delete;
  TDominantColorSink& operator=(const TDominantColorSink&) = delete;

  // Takes 24-bit RGB and 1-bit pictures of at least one pixel.
  bool Begin(int width, int height, TImgPixelFormat format) override;
  uint8_t* NextRow() override;
  void CommitRow() override;

  bool HasBegun() const { return fRowBytes > 0; }
  int Width() const { return fWidth; }
  int Height() const { return fHeight; }
  bool RunsWorker() const { return fWorker.joinable(); }

  // Counts the rows never committed as zero rows and gives the most frequent colour; none when
  // nothing began or the counting failed. Call once, after the reader is done.
  std::optional<TColorCount> Finish();

 private:
  static constexpr int kBatches = 4;

  void StartWorker();
  void WorkerLoop();
  void StopWorker();
  void SubmitBatch();
  void CountBatch(int index);
  void CountRows(const uint8_t* rows, int count);
  uint8_t* BatchData(int index) {
    return fBatchMemory.data() + static_cast<size_t>(index) * fBatchBytes;
  }

  TThreading fThreading;
  int fWidth = 0;
  int fHeight = 0;
  TImgPixelFormat fFormat = pfNull;
  size_t fRowBytes = 0;
  int fBatchRows = 0;
  size_t fBatchBytes = 0;
  std::vector<uint8_t> fBatchMemory;  // kBatches batches of fBatchRows rows
  std::unique_ptr<TDominantColorCounter24> fCounter24;
  TDominantColorCounter1 fCounter1;
  int64_t fCommitted = 0;  // rows committed by the reader

  // Batches go round in order: the reader fills batch fSubmitted % kBatches while the counter
  // works through the ones before it.
  int fFillRows = 0;  // rows in the batch being filled
  std::array<int, kBatches> fBatchRowCounts{};
  std::mutex fMutex;
  std::condition_variable fChanged;
  int64_t fSubmitted = 0;  // guarded by fMutex
  int64_t fCounted = 0;    // guarded by fMutex
  bool fDone = false;      // guarded by fMutex
  bool fFailed = false;    // guarded by fMutex
  std::thread fWorker;
};

}  // namespace tw
