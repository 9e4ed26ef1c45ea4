#include "formats/jpeg/jpeg_decompressor.h"

#include "formats/jpeg/jpeg_marker_saver.h"

// Each wrapper arms the jump buffer and makes exactly one libjpeg call. Its frame holds no
// object with a destructor, so leaving it by longjmp skips nothing.

namespace tw {
namespace {

void LimitScans(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  const auto dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (dinfo->input_scan_number > TJpegDecompressor::kMaxScans) {
    cinfo->err->msg_code = JERR_NOT_COMPILED;  // any code that is not "too few scanlines"
    cinfo->err->msg_parm.i[0] = 0;
    (*cinfo->err->error_exit)(cinfo);
  }
}

}  // namespace

TJpegDecompressor::TJpegDecompressor(bool* abortFlag) {
  fInfo.err = InitJpegErrorManager(fError, abortFlag);
  fProgress.progress_monitor = LimitScans;
}

TJpegDecompressor::~TJpegDecompressor() {
  if (fCreated) jpeg_destroy_decompress(&fInfo);
}

bool TJpegDecompressor::Create() {
  if (setjmp(fError.jump)) return false;
  jpeg_create_decompress(&fInfo);
  fInfo.progress = &fProgress;
  fCreated = true;
  return true;
}

bool TJpegDecompressor::SaveMarkers(TMarkerSaving saving) {
  if (setjmp(fError.jump)) return false;
  if (saving == TMarkerSaving::kByBlocks) {
    SaveMarkersByBlocks(&fInfo);
    return true;
  }
  jpeg_save_markers(&fInfo, JPEG_COM, 0xFFFF);
  for (int app = 0; app < 16; ++app) jpeg_save_markers(&fInfo, JPEG_APP0 + app, 0xFFFF);
  return true;
}

bool TJpegDecompressor::ReadHeader(bool requireImage) {
  if (setjmp(fError.jump)) return false;
  jpeg_read_header(&fInfo, requireImage ? TRUE : FALSE);
  return true;
}

bool TJpegDecompressor::StartDecompress() {
  if (setjmp(fError.jump)) return false;
  jpeg_start_decompress(&fInfo);
  return true;
}

bool TJpegDecompressor::ReadScanline(uint8_t* row) {
  if (setjmp(fError.jump)) return false;
  JSAMPROW rows[1] = {row};
  jpeg_read_scanlines(&fInfo, rows, 1);
  return true;
}

bool TJpegDecompressor::ConsumeInputUntilScan(int scan) {
  if (setjmp(fError.jump)) return false;
  while (fInfo.input_scan_number < scan && !jpeg_input_complete(&fInfo)) {
    if (jpeg_consume_input(&fInfo) == JPEG_SUSPENDED) return false;
    // The progress monitor that limits the scans is not called here.
    if (fInfo.input_scan_number > kMaxScans) return false;
  }
  return true;
}

bool TJpegDecompressor::StartOutput(int scan) {
  if (setjmp(fError.jump)) return false;
  jpeg_start_output(&fInfo, scan);
  return true;
}

bool TJpegDecompressor::FinishOutput() {
  if (setjmp(fError.jump)) return false;
  jpeg_finish_output(&fInfo);
  return true;
}

bool TJpegDecompressor::FinishDecompress() {
  if (setjmp(fError.jump)) return false;
  jpeg_finish_decompress(&fInfo);
  return true;
}

}  // namespace tw
