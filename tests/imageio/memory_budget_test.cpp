// The decode's memory budget: a bitmap's pixel storage is reserved before it is allocated, the
// reservation travels with the storage whichever way the bitmap hands it on, and the row pipe
// reserves its batches.
#include "imageio/memory_budget.h"

#include <gtest/gtest.h>

#include "imageio/bitmap.h"
#include "imageio/row_pipe.h"

namespace tw::test {
namespace {

constexpr uint64_t kRgb100x100 = 100 * 100 * 3;  // rows of 300 bytes need no padding

TEST(MemoryBudget, ReservesUpToItsLimitAndRecordsThePeak) {
  TMemoryBudget budget(1000);
  EXPECT_TRUE(budget.Reserve(600));
  EXPECT_FALSE(budget.Reserve(401));
  EXPECT_EQ(budget.InUse(), 600u);
  EXPECT_TRUE(budget.Reserve(400));
  budget.Release(700);
  EXPECT_EQ(budget.InUse(), 300u);
  EXPECT_EQ(budget.Peak(), 1000u);
  budget.ResetPeak();
  EXPECT_EQ(budget.Peak(), 300u);
  budget.SetLimit(200);
  EXPECT_EQ(budget.Left(), 0u);
  EXPECT_FALSE(budget.Reserve(1));
}

TEST(MemoryBudget, ABitmapReservesItsPixelsAndFailsBeyondTheBudget) {
  TMemoryBudget budget(kRgb100x100);
  TImgBitmap bitmap(locMemory);
  bitmap.SetMemoryBudget(&budget);
  ASSERT_TRUE(bitmap.Allocate(100, 100, pf24RGB));
  EXPECT_EQ(budget.InUse(), kRgb100x100);
  // One byte more than is left: refused, and the bitmap is empty, as storage that cannot be had.
  TImgBitmap second(locMemory);
  second.SetMemoryBudget(&budget);
  EXPECT_FALSE(second.Allocate(1, 1, pf8g));
  EXPECT_TRUE(second.IsEmpty());
  bitmap.FreeImage(true);
  EXPECT_EQ(budget.InUse(), 0u);
  EXPECT_TRUE(second.Allocate(100, 100, pf24RGB));
}

TEST(MemoryBudget, ABitmapWithoutBudgetAllocatesAsBefore) {
  TImgBitmap bitmap(locMemory);
  EXPECT_EQ(bitmap.MemoryBudget(), nullptr);
  ASSERT_TRUE(bitmap.Allocate(100, 100, pf24RGB));
  EXPECT_EQ(bitmap.GetScanLine(99)[299], 0);
}

TEST(MemoryBudget, TheReservationTravelsWithThePixels) {
  TMemoryBudget budget(10 * kRgb100x100);
  {
    // Swap: the budgeted storage goes to the other bitmap, and is released with it.
    TImgBitmap other(locMemory);
    {
      TImgBitmap bitmap(locMemory);
      bitmap.SetMemoryBudget(&budget);
      ASSERT_TRUE(bitmap.Allocate(100, 100, pf24RGB));
      bitmap.Swap(other);
      EXPECT_EQ(budget.InUse(), kRgb100x100);
    }
    EXPECT_EQ(budget.InUse(), kRgb100x100);
    other.FreeImage(true);
    EXPECT_EQ(budget.InUse(), 0u);
  }
  {
    // TakeOver: the pixels move, and so does what they hold of the budget.
    TImgBitmap source(locMemory);
    source.SetMemoryBudget(&budget);
    ASSERT_TRUE(source.Allocate(100, 100, pf24RGB));
    TImgBitmap target(locMemory);
    target.TakeOver(source);
    EXPECT_EQ(budget.InUse(), kRgb100x100);
    source.FreeImage(true);
    EXPECT_EQ(budget.InUse(), kRgb100x100);
  }
  EXPECT_EQ(budget.InUse(), 0u);
  {
    // SetPixelFormat and Resize hold both copies while converting, then only the new one.
    TImgBitmap bitmap(locMemory);
    bitmap.SetMemoryBudget(&budget);
    ASSERT_TRUE(bitmap.Allocate(100, 100, pf8g));
    budget.ResetPeak();
    bitmap.SetPixelFormat(pf24RGB);
    EXPECT_EQ(budget.InUse(), kRgb100x100);
    EXPECT_EQ(budget.Peak(), kRgb100x100 + 100 * 100);
    ASSERT_TRUE(bitmap.Resize(200, 100));
    EXPECT_EQ(budget.InUse(), 2 * kRgb100x100);
    EXPECT_EQ(budget.Peak(), 3 * kRgb100x100);
    // A resize the budget cannot hold beside the pixels fails and changes nothing.
    EXPECT_FALSE(bitmap.Resize(1000, 100));
    EXPECT_EQ(bitmap.Width(), 200);
    EXPECT_EQ(budget.InUse(), 2 * kRgb100x100);
  }
  EXPECT_EQ(budget.InUse(), 0u);
}

TEST(MemoryBudget, ABitmapLetGoOfItsBudgetKeepsItsPixels) {
  TMemoryBudget budget(kRgb100x100);
  TImgBitmap bitmap(locMemory);
  bitmap.SetMemoryBudget(&budget);
  ASSERT_TRUE(bitmap.Allocate(100, 100, pf24RGB));
  bitmap.SetMemoryBudget(nullptr);
  EXPECT_EQ(budget.InUse(), 0u);
  EXPECT_NE(bitmap.GetScanLine(0), nullptr);
}

TEST(MemoryBudget, TheRowPipeReservesItsBatches) {
  const auto consume = [](uint8_t*, int, int64_t) {};
  // 1000-byte rows: batches of 256 rows.
  TMemoryBudget roomy(4 * 256 * 1000);
  {
    TRowPipe pipe(1000, 100000, true, consume, &roomy);
    EXPECT_TRUE(pipe.HasStorage());
    EXPECT_EQ(roomy.InUse(), pipe.RunsWorker() ? 4 * 256 * 1000u : 256 * 1000u);
  }
  EXPECT_EQ(roomy.InUse(), 0u);
  // Room for one batch only: no worker, one batch.
  TMemoryBudget oneBatch(256 * 1000);
  {
    TRowPipe pipe(1000, 100000, true, consume, &oneBatch);
    EXPECT_TRUE(pipe.HasStorage());
    EXPECT_FALSE(pipe.RunsWorker());
    EXPECT_EQ(oneBatch.InUse(), 256 * 1000u);
  }
  // Not even a row of 3 GB: no storage, nothing allocated or held.
  TMemoryBudget small(1 << 20);
  TRowPipe huge(size_t{3} << 30, 2, true, consume, &small);
  EXPECT_FALSE(huge.HasStorage());
  EXPECT_EQ(small.InUse(), 0u);
}

}  // namespace
}  // namespace tw::test
