#include "colour/dominant_color_sink.h"

#include <algorithm>
#include <system_error>

#include "platform/system_memory.h"

namespace tw {
namespace {

// A batch of about this many bytes stays in the second-level cache between the reader
// writing it and the counter reading it.
constexpr size_t kBatchBytes = size_t{256} << 10;

}  // namespace

TDominantColorSink::TDominantColorSink(TThreading threading) : fThreading(threading) {}

TDominantColorSink::~TDominantColorSink() {
  StopWorker();
}

bool TDominantColorSink::Begin(int width, int height, TImgPixelFormat format) {
  if (HasBegun() || width <= 0 || height <= 0) return false;
  size_t rowBytes = 0;
  if (format == pf24RGB)
    rowBytes = static_cast<size_t>(width) * 3;
  else if (format == pf1g)
    rowBytes = (static_cast<size_t>(width) + 7) / 8;
  else
    return false;
  // A picture whose bitmap could not be had is refused, so that it fails as it would there.
  const uint64_t total = TotalPhysicalMemory();
  const uint64_t bitmapBytes = (rowBytes + 3) / 4 * 4 * static_cast<uint64_t>(height);
  if (total != 0 && bitmapBytes > total) return false;
  if (format == pf24RGB) {
    fCounter24 = std::make_unique<TDominantColorCounter24>(static_cast<uint64_t>(width) *
                                                           static_cast<uint64_t>(height));
    if (!fCounter24->IsReady()) {
      fCounter24.reset();
      return false;
    }
  }
  fWidth = width;
  fHeight = height;
  fFormat = format;
  fRowBytes = rowBytes;
  fBatchRows = static_cast<int>(std::clamp<size_t>(kBatchBytes / rowBytes, 1, 256));
  fBatchRows = std::min(fBatchRows, height);
  fBatchBytes = fRowBytes * static_cast<size_t>(fBatchRows);
  const bool worker = fThreading == TThreading::kAuto && std::thread::hardware_concurrency() > 1 &&
                      height > fBatchRows;
  fBatchMemory.resize(fBatchBytes * (worker ? kBatches : 1));
  if (worker) StartWorker();
  return true;
}

void TDominantColorSink::StartWorker() {
  try {
    fWorker = std::thread([this] { WorkerLoop(); });
  } catch (const std::system_error&) {
    // No thread to be had: the reader's thread counts each batch itself.
    fBatchMemory.resize(fBatchBytes);
  }
}

uint8_t* TDominantColorSink::NextRow() {
  if (!HasBegun()) return nullptr;
  const int index = RunsWorker() ? static_cast<int>(fSubmitted % kBatches) : 0;
  return BatchData(index) + fRowBytes * static_cast<size_t>(fFillRows);
}

void TDominantColorSink::CommitRow() {
  if (!HasBegun() || fCommitted >= fHeight) return;
  ++fCommitted;
  if (++fFillRows == fBatchRows) SubmitBatch();
}

void TDominantColorSink::SubmitBatch() {
  if (fFillRows == 0) return;
  if (!RunsWorker()) {
    try {
      CountRows(BatchData(0), fFillRows);
    } catch (...) {
      fFailed = true;  // out of memory for a spilled count or a tie list
    }
    fFillRows = 0;
    return;
  }
  std::unique_lock lock(fMutex);
  fBatchRowCounts[static_cast<size_t>(fSubmitted % kBatches)] = fFillRows;
  ++fSubmitted;
  fFillRows = 0;
  fChanged.notify_all();
  // The next batch to fill must have been counted.
  fChanged.wait(lock, [this] { return fSubmitted - fCounted < kBatches; });
}

void TDominantColorSink::WorkerLoop() {
  std::unique_lock lock(fMutex);
  for (;;) {
    fChanged.wait(lock, [this] { return fCounted < fSubmitted || fDone; });
    if (fCounted == fSubmitted) return;
    const int index = static_cast<int>(fCounted % kBatches);
    lock.unlock();
    bool failed = false;
    try {
      CountBatch(index);
    } catch (...) {
      failed = true;  // out of memory for a spilled count or a tie list
    }
    lock.lock();
    fFailed = fFailed || failed;
    ++fCounted;
    fChanged.notify_all();
  }
}

void TDominantColorSink::CountBatch(int index) {
  CountRows(BatchData(index), fBatchRowCounts[static_cast<size_t>(index)]);
}

void TDominantColorSink::CountRows(const uint8_t* rows, int count) {
  for (int r = 0; r < count; ++r, rows += fRowBytes) {
    if (fCounter24)
      fCounter24->AddRow(rows, fWidth);
    else
      fCounter1.AddRow(rows, fWidth);
  }
}

void TDominantColorSink::StopWorker() {
  if (!fWorker.joinable()) return;
  {
    std::lock_guard lock(fMutex);
    fDone = true;
  }
  fChanged.notify_all();
  fWorker.join();
}

std::optional<TColorCount> TDominantColorSink::Finish() {
  if (!HasBegun()) return std::nullopt;
  try {
    SubmitBatch();
    StopWorker();
    if (fFailed) return std::nullopt;
    // Rows the reader never delivered are black, as in a bitmap nobody wrote.
    const auto missing = static_cast<uint64_t>(fHeight - fCommitted);
    if (fCounter24) {
      const uint8_t black[3] = {0, 0, 0};
      fCounter24->AddRepeated(black, missing * static_cast<uint64_t>(fWidth));
    } else {
      fCounter1.AddZeroRows(missing, fWidth);
    }
  } catch (...) {
    return std::nullopt;
  }
  return fCounter24 ? fCounter24->Result() : fCounter1.Result();
}

}  // namespace tw
