// Why a read gave up: a reason from a small set plus a short text with the detail that
// matters ("TIFF: compression 34676 is not read"). The first reason recorded stands; what
// fails after it is usually a consequence, not the cause.
#pragma once

#include <string>
#include <string_view>

namespace tw {

enum class TFailure {
  fNone,
  fFileUnreadable,  // the file cannot be opened or read
  fNotAPicture,     // no JPEG, TIFF or PSD signature
  fUnsupported,     // a well-formed file in a form no reader here decodes
  fDamaged,         // the data contradicts itself or ends early
  fTooLarge,        // the data cannot justify the picture its header claims
  fOutOfMemory,     // the decode's memory budget (or the system) has no room
  fStopped,         // the plugin is being unloaded
  fUnknown,         // a reader gave up without naming why
};

// The reason's own name ("damaged", "unsupported", ...), for lines a person reads.
std::string_view FailureName(TFailure reason);

// "file: permission denied" from the system's "Permission denied".
std::string FileFailureDetail(std::string_view systemMessage);

class TFailureStatus {
 public:
  // Records the reason unless one is already recorded.
  void Set(TFailure reason, std::string_view detail) noexcept;
  // Forgets the reason: a new read starts, or a failure turned out to be acceptable.
  void Clear();

  bool Failed() const { return fReason != TFailure::fNone; }
  TFailure Reason() const { return fReason; }
  const std::string& Detail() const { return fDetail; }
  // "damaged: JPEG: data ends inside scan 3"; empty when nothing failed.
  std::string Text() const;

 private:
  TFailure fReason = TFailure::fNone;
  std::string fDetail;
};

}  // namespace tw
