#include "formats/jpeg/jpeg_error_manager.h"

namespace tw {
namespace {

void FormatNothing(j_common_ptr, char* buffer) {
  if (buffer) buffer[0] = '\0';
}

void OutputNothing(j_common_ptr) {}

// Keeps the message text for diagnosis, sets the abort flag and leaves libjpeg. Finishing a
// decode before its last row reports "too few scanlines", which is harmless: that one
// returns to libjpeg instead.
void ErrorExit(j_common_ptr cinfo) {
  TJpegErrorManager& manager = JpegErrorManagerOf(cinfo);
  if (manager.abortFlag) *manager.abortFlag = true;
  if (cinfo->err->msg_code == JERR_TOO_LITTLE_DATA) return;
  // The standard formatter is not installed (nothing is printed); call it directly. It
  // reads the message table and parameters from cinfo->err.
  jpeg_error_mgr standard{};
  jpeg_std_error(&standard);
  standard.format_message(cinfo, manager.message);
  std::longjmp(manager.jump, 1);
}

// Level -1 is a warning (corrupt data libjpeg can step over); higher levels are traces.
void EmitMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  TJpegErrorManager& manager = JpegErrorManagerOf(cinfo);
  ++manager.warningCount;
  manager.lastWarningCode = cinfo->err->msg_code;
}

void ResetErrorManager(j_common_ptr cinfo) {
  TJpegErrorManager& manager = JpegErrorManagerOf(cinfo);
  manager.warningCount = 0;
  manager.lastWarningCode = 0;
  cinfo->err->num_warnings = 0;
  cinfo->err->msg_code = 0;
}

}  // namespace

jpeg_error_mgr* InitJpegErrorManager(TJpegErrorManager& manager, bool* abortFlag) {
  jpeg_std_error(&manager.pub);
  manager.pub.error_exit = ErrorExit;
  manager.pub.emit_message = EmitMessage;
  manager.pub.output_message = OutputNothing;
  manager.pub.format_message = FormatNothing;
  manager.pub.reset_error_mgr = ResetErrorManager;
  manager.abortFlag = abortFlag;
  manager.warningCount = 0;
  manager.lastWarningCode = 0;
  manager.message[0] = '\0';
  return &manager.pub;
}

TJpegErrorManager& JpegErrorManagerOf(j_common_ptr cinfo) {
  // pub is the first member of a standard-layout struct, so the addresses coincide.
  return *reinterpret_cast<TJpegErrorManager*>(cinfo->err);
}

}  // namespace tw
