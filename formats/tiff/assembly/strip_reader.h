// Walks the strips or tiles of a TIFF image: reads each one's bytes from the stream (never
// more than the stream holds) and hands them to the row assembly at their place in the bitmap.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/tiff/tiff_directory.h"
#include "formats/tiff/tiff_vars.h"
#include "imageio/bitmap.h"
#include "imageio/progress.h"
#include "imageio/row_sink.h"

namespace tw {

// The budget of the decode the reader state belongs to (none without a parameters record).
TMemoryBudget* TIFFDecodeBudget(const TTIFFVars& vars);

// The bytes a strip or tile of byteCount bytes at offset (relative to the directory's base)
// is read with: a count of 0 means "to the end of the stream", and the count is cut to what
// the stream holds from there (0 when it holds nothing).
int64_t TIFFBlockLength(const TIFFDirectory& directory, uint32_t offset, int64_t byteCount);

// Byte count number index of a count table; 0 (to the end of the stream) past its end.
int64_t TIFFByteCountAt(const std::vector<uint32_t>& counts, size_t index);

// Byte count of strip index, rows of rowBytes: uncompressed strips are taken to hold at least
// their rows.
int64_t TIFFStripByteCount(const TTIFFVars& vars, size_t index, int64_t rowBytes);

// Strips of PlanarConfiguration 1 or 2 into bitmap (already allocated at the image size).
void ReadStrips(const TIFFDirectory& directory, TTIFFVars& vars, TImgBitmap& bitmap,
                TProgressRec& progress);

// Whether the image's rows can be produced strictly top to bottom: chunky strips.
bool StreamsTIFFStrips(const TTIFFVars& vars);

// The same rows ReadStrips would write into a bitmap of format (pf24RGB or pf1g), handed to the
// sink strip by strip instead; the sink has begun with the image's size and format.
void StreamStrips(const TIFFDirectory& directory, TTIFFVars& vars, TRowSink& sink,
                  TImgPixelFormat format, TProgressRec& progress);

// Tiles of PlanarConfiguration 1 into bitmap (already allocated at the image size). Edge tiles
// are decoded whole and cut at the bitmap's edge.
void ReadTiles(const TIFFDirectory& directory, TTIFFVars& vars, TImgBitmap& bitmap,
               TProgressRec& progress);

}  // namespace tw
