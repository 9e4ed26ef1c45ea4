// TMemoryBudget: the memory one decode may hold at once. Every large allocation of a decode
// (bitmap, row batches, strip and tile buffers, the JPEG library's coefficient arrays) is
// reserved here first, so a picture that would need more is refused before it is allocated.
#pragma once

#include <atomic>
#include <cstdint>

namespace tw {

class TMemoryBudget {
 public:
  // 1 GiB or a quarter of physical memory, whichever is smaller.
  static uint64_t DefaultLimit();

  explicit TMemoryBudget(uint64_t limit = DefaultLimit()) : fLimit(limit) {}
  TMemoryBudget(const TMemoryBudget&) = delete;
  TMemoryBudget& operator=(const TMemoryBudget&) = delete;

  // Takes bytes from the budget; false, and nothing taken, when they are not left. Safe from
  // several threads of one decode.
  bool Reserve(uint64_t bytes);
  void Release(uint64_t bytes);

  uint64_t Limit() const { return fLimit.load(std::memory_order_relaxed); }
  // A caller that knows its decodes are smaller (or larger) sets its own limit; what is held
  // already stays held.
  void SetLimit(uint64_t limit) { fLimit.store(limit, std::memory_order_relaxed); }
  uint64_t InUse() const { return fInUse.load(std::memory_order_relaxed); }
  // The most held at once since the budget was made or the peak last reset.
  uint64_t Peak() const { return fPeak.load(std::memory_order_relaxed); }
  void ResetPeak() { fPeak.store(InUse(), std::memory_order_relaxed); }
  uint64_t Left() const;
  // Whether bytes could be reserved now (nothing is taken).
  bool Allows(uint64_t bytes) const { return bytes <= Left(); }

 private:
  std::atomic<uint64_t> fLimit;
  std::atomic<uint64_t> fInUse{0};
  std::atomic<uint64_t> fPeak{0};
};

// Bytes reserved for as long as the object lives (or until Reset).
class TBudgetReservation {
 public:
  TBudgetReservation() = default;
  ~TBudgetReservation() { Reset(); }
  TBudgetReservation(TBudgetReservation&& other) noexcept
      : fBudget(other.fBudget), fBytes(other.fBytes) {
    other.fBudget = nullptr;
    other.fBytes = 0;
  }
  TBudgetReservation& operator=(TBudgetReservation&& other) noexcept;
  TBudgetReservation(const TBudgetReservation&) = delete;
  TBudgetReservation& operator=(const TBudgetReservation&) = delete;

  // Replaces what this object holds by bytes of budget (none: nothing is reserved, always
  // true). False, and nothing held, when the budget has not that much left.
  bool Take(TMemoryBudget* budget, uint64_t bytes);
  void Reset();
  uint64_t Bytes() const { return fBytes; }

 private:
  TMemoryBudget* fBudget = nullptr;  // unowned
  uint64_t fBytes = 0;
};

}  // namespace tw
