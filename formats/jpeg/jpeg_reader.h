// The JPEG reader on libjpeg: header, markers, embedded profile and metadata, and (unless
// only the parameters are wanted) the decoding of the pixels into a bitmap.
#pragma once

#include "imageio/bitmap.h"
#include "imageio/img_stream.h"
#include "imageio/params.h"
#include "imageio/progress.h"
#include "imageio/row_sink.h"

namespace tw {

struct TJpegReadOptions {
  int RowLimit = -1;            // most rows to decode; -1 = the bitmap's height
  bool EmbeddedProfile = true;  // gather the ICC profile from APP2 chunks
  bool ColorManagedOutput = true;
  bool InvertCMYK = false;    // invert CMYK samples before conversion (JPEG in TIFF)
  bool Metadata = true;       // parse IPTC, EXIF and XMP markers
  bool NoConversion = false;  // ask libjpeg for YCbCr output (raw samples)
  bool ParamsOnly = false;    // stop after the header
  // When set, a 24-bit picture's rows go to the sink one by one instead of into the bitmap
  // (unless the sink refuses the picture or the picture is to be turned after decoding).
  TRowSink* RowSink = nullptr;
  // The scans a progressive file holds, for the rows bound for the sink; -1: counted from the
  // file. Tests set it to check a count that turns out wrong.
  int ProgressiveScans = -1;
};

// Reads the JPEG data at the stream's position. tables, when given and not `input`, holds
// only JPEG tables (JPEG-compressed TIFF). Returns the number of rows decoded (0 in
// parameters-only mode); failures set progress's abort flag; never throws.
int ReadJpegStream(TImgStream& input, TImgStream* tables, TImgBitmap* bitmap,
                   bool nativePixelFormat, const TJpegReadOptions& options, TProgressRec& progress,
                   TIOParamsVals& params);

}  // namespace tw
