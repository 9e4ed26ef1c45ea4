// libjpeg's error handling for the JPEG reader: a failure sets the reader's abort flag and
// jumps back to the wrapper that called into libjpeg; warnings are counted, not shown.
#pragma once

#include <csetjmp>
#include <cstddef>

#include "formats/jpeg/jpeg_lib.h"

namespace tw {

// Plain data only: libjpeg's C frames are left by longjmp, never by a C++ exception.
struct TJpegErrorManager {
  jpeg_error_mgr pub;  // first member: libjpeg sees this part through cinfo->err
  std::jmp_buf jump;   // armed by each libjpeg call wrapper
  bool* abortFlag;     // unowned; null once detached
  int warningCount;
  int lastWarningCode;
  char message[JMSG_LENGTH_MAX];  // the text of the last error
};

// Sets up the manager around libjpeg's standard message table and returns the part to put
// into cinfo->err.
jpeg_error_mgr* InitJpegErrorManager(TJpegErrorManager& manager, bool* abortFlag);

// The manager behind a libjpeg object whose err was set up by InitJpegErrorManager.
TJpegErrorManager& JpegErrorManagerOf(j_common_ptr cinfo);

}  // namespace tw
