// Carries rows from the thread that produces them to a consumer that takes them in order, in
// batches. With a worker thread the consumer runs beside the producer, a few batches behind;
// without one it runs on the producer's thread as each batch fills. Either way the consumer
// sees every committed row once, in order.
//
// A pipe may also have a helper: when the worker falls so far behind that the producer would
// wait for it, the producer passes the batch it has just filled to the helper on its own
// thread instead. Every committed row then goes once to the consumer or the helper, and each
// batch says where its rows lie in the picture.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "imageio/memory_budget.h"

namespace tw {

class TRowPipe {
 public:
  // Takes count rows of the pipe's row length, rowBytes apart, the first of them row firstRow
  // of all committed; may change them. Runs on the worker thread when there is one.
  using TConsumer = std::function<void(uint8_t* rows, int count, int64_t firstRow)>;

  // rowBytes per row, at most maxRows rows in all; a worker thread when asked and the machine
  // has more than one core (and a thread can be had). With a budget the batches are reserved
  // from it first: a pipe whose batches it refuses has none (see HasStorage), and one that
  // would run a worker falls back to a single batch when only that is left.
  TRowPipe(size_t rowBytes, int64_t maxRows, bool useWorker, TConsumer consumer,
           TMemoryBudget* budget = nullptr);
  ~TRowPipe();
  TRowPipe(const TRowPipe&) = delete;
  TRowPipe& operator=(const TRowPipe&) = delete;

  // Storage for the next row, valid until CommitRow.
  uint8_t* NextRow();
  void CommitRow();
  // Hands over what is left and waits until the consumer has taken every row. False when the
  // consumer threw (it is not called again after that). Call once, from the producer.
  bool Finish();

  // Takes over the batches the worker cannot keep up with, on the producer's thread; only a
  // pipe with a worker uses one. Set before the first row.
  void SetHelper(TConsumer helper) { fHelper = std::move(helper); }

  // False when the budget refused the batches: no row may be produced then.
  bool HasStorage() const { return !fMemory.empty(); }
  // Stops counting the batches against the budget (they stay): for an owner that outlives it.
  void ReleaseBudget() { fReservation.Reset(); }

  bool RunsWorker() const { return fWorker.joinable(); }
  int64_t Committed() const { return fCommitted; }
  int64_t HelpedBatches() const { return fHelped; }

 private:
  static constexpr int kBatches = 4;

  uint8_t* BatchData(int index) {
    return fMemory.data() + static_cast<size_t>(index) * fBatchBytes;
  }
  void Submit();
  void Consume(TConsumer& consumer, int index, int count, int64_t firstRow);
  void WorkerLoop();
  void StopWorker();

  size_t fRowBytes;
  int fBatchRows;
  size_t fBatchBytes;
  TConsumer fConsumer;
  TConsumer fHelper;
  std::vector<uint8_t> fMemory;
  TBudgetReservation fReservation;  // fMemory's part of the budget
  int fFillRows = 0;
  int64_t fCommitted = 0;
  int64_t fHelped = 0;
  bool fFailed = false;  // consumption on the producer's thread; the worker's is fWorkerFailed

  // Batches go round in order: the producer fills batch fSubmitted % kBatches while the
  // worker works through the ones before it.
  std::array<int, kBatches> fBatchRowCounts{};
  std::array<int64_t, kBatches> fBatchFirstRows{};
  std::mutex fMutex;
  std::condition_variable fChanged;
  int64_t fSubmitted = 0;      // guarded by fMutex
  int64_t fConsumed = 0;       // guarded by fMutex
  bool fDone = false;          // guarded by fMutex
  bool fWorkerFailed = false;  // guarded by fMutex
  std::thread fWorker;
};

}  // namespace tw
