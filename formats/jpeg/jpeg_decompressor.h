// A libjpeg decompression object with the reader's error manager, and one guarded wrapper
// per libjpeg call: a library error comes back as `false` (and the abort flag set), never as
// a jump or exception through C++ frames.
#pragma once

#include <cstdint>

#include "formats/jpeg/jpeg_data_bound.h"
#include "formats/jpeg/jpeg_error_manager.h"
#include "formats/jpeg/jpeg_lib.h"

namespace tw {

class TJpegDecompressor {
 public:
  // Most scans a progressive file may have; beyond it every scan is another pass over the
  // whole coefficient buffer and a tiny file could keep the decoder busy for minutes.
  static constexpr int kMaxScans = kJpegMaxScans;

  // The error manager sets *abortFlag on every library error.
  explicit TJpegDecompressor(bool* abortFlag);
  ~TJpegDecompressor();
  TJpegDecompressor(const TJpegDecompressor&) = delete;
  TJpegDecompressor& operator=(const TJpegDecompressor&) = delete;

  // Creates the libjpeg object; false when libjpeg could not (out of memory).
  bool Create();
  bool IsCreated() const { return fCreated; }
  jpeg_decompress_struct& Info() { return fInfo; }

  // Saves COM and APP0..APP15 markers whole (up to 0xFFFF bytes each), in cinfo's list of
  // saved markers: by blocks (the reader's data source never suspends), or byte by byte
  // with libjpeg's own saver.
  enum class TMarkerSaving { kByBlocks, kByLibrary };
  bool SaveMarkers(TMarkerSaving saving = TMarkerSaving::kByBlocks);
  bool ReadHeader(bool requireImage);
  bool StartDecompress();
  // Reads one scanline into row, which holds output_width * output_components bytes.
  bool ReadScanline(uint8_t* row);
  bool FinishDecompress();

  // Buffered-image mode (buffered_image set before StartDecompress): reads input until the
  // given scan has begun or the input has ended; false on a library error or too many scans.
  bool ConsumeInputUntilScan(int scan);
  // Begins an output pass of the given scan; false on a library error.
  bool StartOutput(int scan);
  // Ends the output pass; libjpeg reads on to the next scan or the end. False on an error.
  bool FinishOutput();

  // Library errors no longer set the abort flag (the caller decides what they mean).
  void DetachAbortFlag() { fError.abortFlag = nullptr; }
  int WarningCount() const { return fError.warningCount; }
  int LastWarningCode() const { return fError.lastWarningCode; }
  const char* LastErrorMessage() const { return fError.message; }

 private:
  jpeg_decompress_struct fInfo{};
  TJpegErrorManager fError{};
  jpeg_progress_mgr fProgress{};
  bool fCreated = false;
};

}  // namespace tw
