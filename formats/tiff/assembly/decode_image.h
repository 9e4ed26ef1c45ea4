// The pixel stage of the TIFF reader: turns the strips or tiles of the image directory into
// the bitmap (and the alpha mask), after the tag pass has filled the reader state.
#pragma once

#include <memory>

#include "formats/tiff/tiff_directory.h"
#include "formats/tiff/tiff_vars.h"
#include "imageio/bitmap.h"
#include "imageio/mask.h"
#include "imageio/params.h"
#include "imageio/progress.h"

namespace tw {

// Called by ReadTIFFStream only when pixels are wanted, after it has itself run the checks
// made in every mode (zero width or height outside thumbnails, LZW without a decoder) and
// chosen vars.LZWDecompFunc. Runs the rest of the decode step: alpha mask, thumbnail size
// limit, JPEG paths, bitmap allocation, strips or tiles, orientation.
//   directory    the image directory (its Stream and Base locate the strip and tile data)
//   vars         the reader state; vars.RefParams is &params, vars.IgnoreAlpha the caller's
//   alphaChannel the caller's mask holder, or nullptr when the caller wants no mask
// Failure: progress.Abort().
void DecodeTIFFImage(const TIFFDirectory& directory, TTIFFVars& vars, TImgBitmap& bitmap,
                     TIOParamsVals& params, TProgressRec& progress, bool isThumbnail,
                     std::unique_ptr<TImgMask>* alphaChannel);

}  // namespace tw
