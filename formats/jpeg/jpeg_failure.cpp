/*
 * Reports a failed JPEG read through the progress record: libjpeg's last message, prefixed "JPEG:
 * ", with a failure kind picked from its message code, or else the caller's fallback words as
 * damage.
 */
#include "formats/jpeg/jpeg_failure.h"

#include <string>

namespace tw {
namespace {

TFailure ReasonOfLibraryError(int code) {
  switch (code) {
    case JERR_OUT_OF_MEMORY:
    case JERR_NO_BACKING_STORE:  // over the ceiling the decode's budget set
    case JERR_TFILE_CREATE:
      return TFailure::fOutOfMemory;
    case JERR_NOT_COMPILED:
    case JERR_CONVERSION_NOTIMPL:
    case JERR_BAD_PRECISION:
      return TFailure::fUnsupported;
    default:
      return TFailure::fDamaged;
  }
}

}  // namespace

void FailJpeg(const TProgressRec& progress, TJpegDecompressor& decoder, std::string_view fallback) {
  const char* message = decoder.LastErrorMessage();
  // With no message left, the library's error code is never consulted.
  if (message[0] == '\0') {
    progress.Fail(TFailure::fDamaged, fallback);
    return;
  }
  progress.Fail(ReasonOfLibraryError(decoder.Info().err->msg_code),
                std::string("JPEG: ") + message);
}

}  // namespace tw
