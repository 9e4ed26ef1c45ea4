// The record every reader receives: progress reporting and the abort flag through which a
// reader reports failure to its caller, with the reason it gave up.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string_view>

#include "imageio/failure.h"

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
  // Unowned, may be null (the reason is then not kept): why the read gave up.
  TFailureStatus* Status = nullptr;

  explicit TProgressRec(bool& aborting, TFailureStatus* status = nullptr)
      : Aborting(&aborting), Status(status) {}
  bool IsAborting() const {
    if (*Aborting) return true;
    if (StopRequest == nullptr || !StopRequest->load(std::memory_order_relaxed)) return false;
    if (Status) Status->Set(TFailure::fStopped, "the plugin is being unloaded");
    return true;
  }
  // Gives up the read for reason; the first reason given stands.
  void Fail(TFailure reason, std::string_view detail) const {
    *Aborting = true;
    if (Status) Status->Set(reason, detail);
  }
  // Records why the picture will come out empty where the read itself goes on to its end
  // (pixels in a form no decoder here reads): the abort flag stays as it is.
  void Explain(TFailure reason, std::string_view detail) const {
    if (Status) Status->Set(reason, detail);
  }
  // Takes back a failure the caller accepts after all (a strip that broke off late).
  void ClearFailure() const {
    *Aborting = false;
    if (Status) Status->Clear();
  }
  void Report(int percent) const {
    if (fOnProgress) fOnProgress(Sender, percent);
  }
};

}  // namespace tw
