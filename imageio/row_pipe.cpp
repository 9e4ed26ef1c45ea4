#include "imageio/row_pipe.h"

#include <algorithm>
#include <system_error>

namespace tw {
namespace {

// A batch of about this many bytes stays in the second-level cache between the producer
// writing it and the consumer reading it.
constexpr size_t kBatchBytes = size_t{256} << 10;

}  // namespace

TRowPipe::TRowPipe(size_t rowBytes, int64_t maxRows, bool useWorker, TConsumer consumer)
    : fRowBytes(std::max<size_t>(rowBytes, 1)), fConsumer(std::move(consumer)) {
  fBatchRows = static_cast<int>(std::clamp<size_t>(kBatchBytes / fRowBytes, 1, 256));
  fBatchRows = static_cast<int>(std::clamp<int64_t>(maxRows, 1, fBatchRows));
  fBatchBytes = fRowBytes * static_cast<size_t>(fBatchRows);
  const bool worker = useWorker && std::thread::hardware_concurrency() > 1 && maxRows > fBatchRows;
  fMemory.resize(fBatchBytes * (worker ? kBatches : 1));
  if (!worker) return;
  try {
    fWorker = std::thread([this] { WorkerLoop(); });
  } catch (const std::system_error&) {
    // No thread to be had: the producer's thread consumes each batch itself.
    fMemory.resize(fBatchBytes);
  }
}

TRowPipe::~TRowPipe() {
  StopWorker();
}

uint8_t* TRowPipe::NextRow() {
  const int index = RunsWorker() ? static_cast<int>(fSubmitted % kBatches) : 0;
  return BatchData(index) + fRowBytes * static_cast<size_t>(fFillRows);
}

void TRowPipe::CommitRow() {
  ++fCommitted;
  if (++fFillRows == fBatchRows) Submit();
}

void TRowPipe::Submit() {
  if (fFillRows == 0) return;
  if (!RunsWorker()) {
    Consume(0, fFillRows);
    fFillRows = 0;
    return;
  }
  std::unique_lock lock(fMutex);
  fBatchRowCounts[static_cast<size_t>(fSubmitted % kBatches)] = fFillRows;
  ++fSubmitted;
  fFillRows = 0;
  fChanged.notify_all();
  // The next batch to fill must have been consumed.
  fChanged.wait(lock, [this] { return fSubmitted - fConsumed < kBatches; });
}

void TRowPipe::Consume(int index, int count) {
  if (fFailed) return;
  try {
    fConsumer(BatchData(index), count);
  } catch (...) {
    fFailed = true;
  }
}

void TRowPipe::WorkerLoop() {
  std::unique_lock lock(fMutex);
  for (;;) {
    fChanged.wait(lock, [this] { return fConsumed < fSubmitted || fDone; });
    if (fConsumed == fSubmitted) return;
    const int index = static_cast<int>(fConsumed % kBatches);
    const int count = fBatchRowCounts[static_cast<size_t>(index)];
    const bool skip = fWorkerFailed;
    lock.unlock();
    bool failed = false;
    if (!skip) {
      try {
        fConsumer(BatchData(index), count);
      } catch (...) {
        failed = true;
      }
    }
    lock.lock();
    fWorkerFailed = fWorkerFailed || failed;
    ++fConsumed;
    fChanged.notify_all();
  }
}

void TRowPipe::StopWorker() {
  if (!fWorker.joinable()) return;
  {
    std::lock_guard lock(fMutex);
    fDone = true;
  }
  fChanged.notify_all();
  fWorker.join();
}

bool TRowPipe::Finish() {
  Submit();
  StopWorker();
  return !fFailed && !fWorkerFailed;
}

}  // namespace tw
