#include "imageio/row_pipe.h"

#include <algorithm>
#include <system_error>

namespace tw {
namespace {

// A batch of about this many bytes stays in the second-level cache between the producer
// writing it and the consumer reading it.
constexpr size_t kBatchBytes = size_t{256} << 10;

}  // namespace

TRowPipe::TRowPipe(size_t rowBytes, int64_t maxRows, bool useWorker, TConsumer consumer,
                   TMemoryBudget* budget)
    : fRowBytes(std::max<size_t>(rowBytes, 1)), fConsumer(std::move(consumer)) {
  fBatchRows = static_cast<int>(std::clamp<size_t>(kBatchBytes / fRowBytes, 1, 256));
  fBatchRows = static_cast<int>(std::clamp<int64_t>(maxRows, 1, fBatchRows));
  fBatchBytes = fRowBytes * static_cast<size_t>(fBatchRows);
  bool worker = useWorker && std::thread::hardware_concurrency() > 1 && maxRows > fBatchRows;
  // A batch holds at least one row, however long: the budget, when there is one, decides.
  const uint64_t batchBytes = fBatchBytes;
  if (worker && !fReservation.Take(budget, batchBytes * kBatches)) worker = false;
  if (!worker && !fReservation.Take(budget, batchBytes)) return;
  fMemory.resize(fBatchBytes * (worker ? kBatches : 1));
  if (!worker) return;
  try {
    fWorker = std::thread([this] { WorkerLoop(); });
  } catch (const std::system_error&) {
    // No thread to be had: the producer's thread consumes each batch itself.
    fMemory.resize(fBatchBytes);
    fMemory.shrink_to_fit();
    fReservation.Take(budget, batchBytes);  // less than was held, so always granted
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
  const int64_t firstRow = fCommitted - fFillRows;
  if (!RunsWorker()) {
    Consume(fConsumer, 0, fFillRows, firstRow);
    fFillRows = 0;
    return;
  }
  const int index = static_cast<int>(fSubmitted % kBatches);
  std::unique_lock lock(fMutex);
  if (fHelper && fSubmitted - fConsumed == kBatches - 1) {
    // Every other batch waits for the worker: rather than wait too, the producer takes this
    // one itself and fills the same storage again.
    lock.unlock();
    Consume(fHelper, index, fFillRows, firstRow);
    ++fHelped;
    fFillRows = 0;
    return;
  }
  fBatchRowCounts[static_cast<size_t>(index)] = fFillRows;
  fBatchFirstRows[static_cast<size_t>(index)] = firstRow;
  ++fSubmitted;
  fFillRows = 0;
  fChanged.notify_all();
  // The next batch to fill must have been consumed.
  fChanged.wait(lock, [this] { return fSubmitted - fConsumed < kBatches; });
}

void TRowPipe::Consume(TConsumer& consumer, int index, int count, int64_t firstRow) {
  if (fFailed) return;
  try {
    consumer(BatchData(index), count, firstRow);
  } catch (...) {
    fFailed = true;
  }
}

void TRowPipe::WorkerLoop() {
  std::unique_lock lock(fMutex);
  for (;;) {
    fChanged.wait(lock, [this] { return fConsumed < fSubmitted || fDone; });
    if (fConsumed == fSubmitted) return;
    const auto index = static_cast<size_t>(fConsumed % kBatches);
    const int count = fBatchRowCounts[index];
    const int64_t firstRow = fBatchFirstRows[index];
    const bool skip = fWorkerFailed;
    lock.unlock();
    bool failed = false;
    if (!skip) {
      try {
        fConsumer(BatchData(static_cast<int>(index)), count, firstRow);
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
