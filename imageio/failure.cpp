/*
 * Turns failure reasons into text and keeps the first reason that a read reports.
 */
#include "imageio/failure.h"

namespace tw {

std::string_view FailureName(TFailure reason) {
  switch (reason) {
    case TFailure::fNone:
      return "none";
    case TFailure::fFileUnreadable:
      return "file unreadable";
    case TFailure::fNotAPicture:
      return "not a picture";
    case TFailure::fUnsupported:
      return "unsupported";
    case TFailure::fDamaged:
      return "damaged";
    case TFailure::fTooLarge:
      return "too large for its data";
    case TFailure::fOutOfMemory:
      return "out of memory";
    case TFailure::fStopped:
      return "stopped";
    case TFailure::fUnknown:
      return "unknown";
  }
  return "unknown";
}

std::string FileFailureDetail(std::string_view systemMessage) {
  if (systemMessage.empty()) return "file: cannot be opened";
  std::string text = "file: ";
  text.append(systemMessage);
  // Index 6 is the first character after "file: ". Only an ASCII capital there is lowered, so
  // "Permission denied" becomes "file: permission denied".
  const size_t first = 6;
  if (text[first] >= 'A' && text[first] <= 'Z') text[first] = static_cast<char>(text[first] - 'A' + 'a');
  return text;
}

void TFailureStatus::Set(TFailure reason, std::string_view detail) noexcept {
  // A later reason, or fNone, leaves the recorded reason and its detail untouched.
  if (Failed() || reason == TFailure::fNone) return;
  fReason = reason;
  // Called from failure paths, memory failures among them: the reason matters more than
  // its detail.
  try {
    fDetail.assign(detail);
  } catch (...) {
    fDetail.clear();
  }
}

void TFailureStatus::Clear() {
  fReason = TFailure::fNone;
  fDetail.clear();
}

std::string TFailureStatus::Text() const {
  if (!Failed()) return {};
  // Without a detail, the text is the bare name, such as "stopped".
  std::string text(FailureName(fReason));
  if (!fDetail.empty()) text.append(": ").append(fDetail);
  return text;
}

}  // namespace tw
