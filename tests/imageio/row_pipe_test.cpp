/*
 * Tests the row pipe, which collects rows that a producer fills through NextRow and CommitRow and
 * passes them in batches to a consumer callback, on a worker thread when one runs, or to a helper
 * callback that the producer runs itself. Produce writes each row's own number into its first
 * bytes, and ReadBatch reads those numbers back, so ExpectEveryRowOnce can check that every row is
 * delivered once and in order. Each test builds a pipe, sets the helper, produces the rows, and
 * only then calls Finish and reads HelpedBatches.
 */
#include "imageio/row_pipe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tw {
namespace {

// With four rows a batch, 200 rows make 50 full batches, and the 197 rows of the worker-less test
// make 49 full batches and a last one of a single row.
constexpr size_t kRowBytes = 64 << 10;  // four rows a batch
constexpr int kRows = 200;

// A batch as a consumer saw it: the rows' own numbers, written in their first bytes.
struct TBatch {
  int64_t firstRow;
  std::vector<int> rows;
};

// Reads `count` rows laid out kRowBytes apart from `rows`. memcpy takes each number from the row's
// first bytes without assuming that they are aligned for an int.
TBatch ReadBatch(const uint8_t* rows, int count, int64_t firstRow) {
  TBatch batch{firstRow, {}};
  for (int r = 0; r < count; ++r) {
    int number;
    std::memcpy(&number, rows + static_cast<size_t>(r) * kRowBytes, sizeof number);
    batch.rows.push_back(number);
  }
  return batch;
}

// Only the first sizeof(int) bytes of each row are written, and that is all ReadBatch looks at.
void Produce(TRowPipe& pipe, int rows) {
  for (int y = 0; y < rows; ++y) {
    std::memcpy(pipe.NextRow(), &y, sizeof y);
    pipe.CommitRow();
  }
}

// Every row once, each batch's rows consecutive from its first row, and the consumer's
// batches in picture order.
void ExpectEveryRowOnce(const std::vector<TBatch>& consumed, const std::vector<TBatch>& helped,
                        int rows) {
  std::vector<int> seen(static_cast<size_t>(rows), 0);
  int64_t lastFirst = -1;
  // Consumer and helper batches are counted together, so a row delivered by both paths shows up as
  // 2 and fails the last check.
  for (const auto* batches : {&consumed, &helped})
    for (const TBatch& batch : *batches) {
      ASSERT_FALSE(batch.rows.empty());
      for (size_t r = 0; r < batch.rows.size(); ++r) {
        // Each batch must hold consecutive rows starting at its own firstRow, which ties the row
        // pointer to the reported row number.
        ASSERT_EQ(batch.rows[r], batch.firstRow + static_cast<int64_t>(r));
        ++seen[static_cast<size_t>(batch.rows[r])];
      }
    }
  // Only the consumer's batches must come in picture order; helper batches may interleave with
  // them. Starting lastFirst at -1 lets a first batch at row 0 pass.
  for (const TBatch& batch : consumed) {
    EXPECT_GT(batch.firstRow, lastFirst);
    lastFirst = batch.firstRow;
  }
  for (int y = 0; y < rows; ++y) EXPECT_EQ(seen[static_cast<size_t>(y)], 1) << "row " << y;
}

// Skipped on a single core, where the test could not count on a worker; the assertion below
// requires one.
TEST(RowPipe, TheProducerHelpsWhenTheWorkerFallsBehind) {
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one core";
  std::vector<TBatch> consumed, helped;
  // The worker holds its first batch until the producer has helped once: with every batch
  // taken, the producer must help rather than wait.
  std::mutex mutex;
  std::condition_variable changed;
  bool hasHelped = false;
  // The consumer waits, for at most 20 seconds, until the helper has run. This stalls the worker
  // on its first batch, so the producer runs out of free batches and has to hand one to the
  // helper. The timeout keeps the test from hanging if helping never happens.
  TRowPipe pipe(kRowBytes, kRows, true, [&](uint8_t* rows, int count, int64_t firstRow) {
    std::unique_lock lock(mutex);
    changed.wait_for(lock, std::chrono::seconds(20), [&] { return hasHelped; });
    consumed.push_back(ReadBatch(rows, count, firstRow));
  });
  ASSERT_TRUE(pipe.RunsWorker());
  // The helper records its batch before it sets the flag and wakes the consumer under the mutex,
  // so the consumer's wait cannot miss the change.
  pipe.SetHelper([&](uint8_t* rows, int count, int64_t firstRow) {
    helped.push_back(ReadBatch(rows, count, firstRow));
    std::lock_guard lock(mutex);
    hasHelped = true;
    changed.notify_all();
  });
  Produce(pipe, kRows);
  // Finish returns true once every committed batch has been delivered and nothing has failed.
  ASSERT_TRUE(pipe.Finish());
  EXPECT_GT(pipe.HelpedBatches(), 0);
  // HelpedBatches must count exactly the helper's calls.
  EXPECT_EQ(pipe.HelpedBatches(), static_cast<int64_t>(helped.size()));
  ExpectEveryRowOnce(consumed, helped, kRows);
}

TEST(RowPipe, WithoutAWorkerTheConsumerTakesEveryBatchInOrder) {
  std::vector<TBatch> consumed, helped;
  // Passing false asks for no worker, so the consumer runs on the producer's thread and the helper
  // is never used.
  TRowPipe pipe(kRowBytes, kRows, false, [&](uint8_t* rows, int count, int64_t firstRow) {
    consumed.push_back(ReadBatch(rows, count, firstRow));
  });
  pipe.SetHelper([&](uint8_t* rows, int count, int64_t firstRow) {
    helped.push_back(ReadBatch(rows, count, firstRow));
  });
  EXPECT_FALSE(pipe.RunsWorker());
  Produce(pipe, kRows - 3);  // a last batch that is not full
  ASSERT_TRUE(pipe.Finish());
  EXPECT_TRUE(helped.empty());
  EXPECT_EQ(pipe.HelpedBatches(), 0);
  ExpectEveryRowOnce(consumed, helped, kRows - 3);
}

TEST(RowPipe, AHelperThatThrowsFailsThePipe) {
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one core";
  std::mutex mutex;
  std::condition_variable changed;
  bool hasHelped = false;
  // The consumer waits for the helper as in the first test, so the producer is certain to reach
  // the throwing helper.
  TRowPipe pipe(kRowBytes, kRows, true, [&](uint8_t*, int, int64_t) {
    std::unique_lock lock(mutex);
    changed.wait_for(lock, std::chrono::seconds(20), [&] { return hasHelped; });
  });
  // The flag is set and the consumer woken before the throw, so the stalled worker is released and
  // Finish does not wait out the 20 seconds.
  pipe.SetHelper([&](uint8_t*, int, int64_t) {
    {
      std::lock_guard lock(mutex);
      hasHelped = true;
    }
    changed.notify_all();
    // The exception must not leave Produce, since nothing here catches it; the pipe keeps it and
    // reports it through Finish.
    throw std::runtime_error("no memory for the helper's counts");
  });
  Produce(pipe, kRows);
  EXPECT_FALSE(pipe.Finish());
}

}  // namespace
}  // namespace tw
