/*
 * Tracks a decode's bytes in use and its peak with atomic counters; TBudgetReservation ties one
 * reservation to an object's lifetime.
 */
#include "imageio/memory_budget.h"

#include <algorithm>

#include "platform/system_memory.h"

namespace tw {

namespace {
constexpr uint64_t kMaxDecodeMemory = uint64_t{1} << 30;
}

uint64_t TMemoryBudget::DefaultLimit() {
  const uint64_t physical = TotalPhysicalMemory();
  // A reading of 0 leaves the 1 GiB cap alone; 8 GiB gives min(1 GiB, 2 GiB) = 1 GiB.
  if (physical == 0) return kMaxDecodeMemory;
  return std::min(kMaxDecodeMemory, physical / 4);
}

bool TMemoryBudget::Reserve(uint64_t bytes) {
  const uint64_t limit = Limit();
  uint64_t used = fInUse.load(std::memory_order_relaxed);
  do {
    // After SetLimit lowers the limit below what is held, min() makes the room 0 instead of
    // wrapping; a failed exchange reloads used and retries.
    if (bytes > limit - std::min(used, limit)) return false;
  } while (!fInUse.compare_exchange_weak(used, used + bytes, std::memory_order_relaxed));
  const uint64_t now = used + bytes;
  uint64_t peak = fPeak.load(std::memory_order_relaxed);
  // Raises the peak only to a larger value, retrying when another thread moved it.
  while (now > peak && !fPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
  return true;
}

void TMemoryBudget::Release(uint64_t bytes) {
  fInUse.fetch_sub(bytes, std::memory_order_relaxed);
}

uint64_t TMemoryBudget::Left() const {
  const uint64_t limit = Limit();
  return limit - std::min(InUse(), limit);
}

TBudgetReservation& TBudgetReservation::operator=(TBudgetReservation&& other) noexcept {
  if (this != &other) {
    // The bytes this object held are returned before it adopts other's.
    Reset();
    fBudget = other.fBudget;
    fBytes = other.fBytes;
    other.fBudget = nullptr;
    other.fBytes = 0;
  }
  return *this;
}

bool TBudgetReservation::Take(TMemoryBudget* budget, uint64_t bytes) {
  Reset();
  if (budget == nullptr) return true;
  if (!budget->Reserve(bytes)) return false;
  fBudget = budget;
  fBytes = bytes;
  return true;
}

void TBudgetReservation::Reset() {
  if (fBudget != nullptr) fBudget->Release(fBytes);
  fBudget = nullptr;
  fBytes = 0;
}

}  // namespace tw
