// The record every reader receives: progress reporting and the abort flag through which a
// reader reports failure to its caller.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

namespace tw {

class TImageIO;

// Progress event: sender and a whole-number percentage.
using TImgProgressEvent = std::function<void(TImageIO* sender, int percent)>;

struct TProgressRec {
  TImgProgressEvent fOnProgress;  // may be empty: the reader then reports no progress
  TImageIO* Sender = nullptr;     // unowned
  int64_t val = 0;
  int64_t tot = 0;
  double per1 = 0;
  double per2 = 0;
  bool* Aborting = nullptr;  // unowned: the calling IO object's flag; never null in use
  // Unowned, may be null: set from another thread when the decode is to stop (the host is
  // unloading the plugin). A stop reads as an abort.
  const std::atomic<bool>* StopRequest = nullptr;

  explicit TProgressRec(bool& aborting) : Aborting(&aborting) {}
  bool IsAborting() const {
    return *Aborting || (StopRequest != nullptr && StopRequest->load(std::memory_order_relaxed));
  }
  void Abort() const { *Aborting = true; }
  void Report(int percent) const {
    if (fOnProgress) fOnProgress(Sender, percent);
  }
};

}  // namespace tw
