// The pixel half of the JPEG reader: starts libjpeg's decompression, allocates the target
// bitmap and fills it row by row in the bitmap's pixel format.
#pragma once

#include "formats/jpeg/jpeg_decompressor.h"
#include "formats/jpeg/jpeg_reader.h"
#include "imageio/bitmap.h"
#include "imageio/params.h"
#include "imageio/progress.h"

namespace tw {

// Decodes into bitmap (which may be null: then nothing is decoded) after the header was
// read and the output colour space, DCT method and scale were set. Returns the number of
// rows written. Sets the abort flag when libjpeg fails, when fewer rows than the limit
// arrive, or when the abort flag was raised meanwhile. progressiveScans: the scans the file
// holds when it is progressive (CountProgressiveScans), else 0.
int DecodeJpegRows(TJpegDecompressor& decoder, TImgBitmap* bitmap, bool nativePixelFormat,
                   const TJpegReadOptions& options, int progressiveScans, TProgressRec& progress,
                   TIOParamsVals& params);

}  // namespace tw
