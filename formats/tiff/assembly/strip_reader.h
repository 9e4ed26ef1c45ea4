// Walks the strips or tiles of a TIFF image: reads each one's bytes from the stream (never
// more than the stream holds) and hands them to the row assembly at their place in the bitmap.
#pragma once

#include "formats/tiff/tiff_directory.h"
#include "formats/tiff/tiff_vars.h"
#include "imageio/bitmap.h"
#include "imageio/progress.h"
#include "imageio/row_sink.h"

namespace tw {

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
