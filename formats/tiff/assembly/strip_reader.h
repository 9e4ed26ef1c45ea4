// Walks the strips or tiles of a TIFF image: reads each one's bytes from the stream (never
// more than the stream holds) and hands them to the row assembly at their place in the bitmap.
#pragma once

#include "formats/tiff/tiff_directory.h"
#include "formats/tiff/tiff_vars.h"
#include "imageio/bitmap.h"
#include "imageio/progress.h"

namespace tw {

// Strips of PlanarConfiguration 1 or 2 into bitmap (already allocated at the image size).
void ReadStrips(const TIFFDirectory& directory, TTIFFVars& vars, TImgBitmap& bitmap,
                TProgressRec& progress);

// Tiles of PlanarConfiguration 1 into bitmap (already allocated at the image size). Edge tiles
// are decoded whole and cut at the bitmap's edge.
void ReadTiles(const TIFFDirectory& directory, TTIFFVars& vars, TImgBitmap& bitmap,
               TProgressRec& progress);

}  // namespace tw
