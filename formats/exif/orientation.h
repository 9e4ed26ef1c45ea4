// Turns and mirrors a bitmap so that an image stored with an EXIF/TIFF orientation code is
// shown upright.
#pragma once

#include "imageio/bitmap.h"

namespace tw {

// Applies the transform of orientation code 2 to 8 (1 and other codes leave the bitmap as
// it is): 2 mirror left to right, 3 turn 180 degrees, 4 mirror top to bottom, 5 transpose
// (the stored rows become the columns), 6 turn 90 degrees clockwise, 7 transverse (transpose
// and turn 180 degrees), 8 turn 90 degrees anticlockwise. The alpha channel follows.
// False, with the bitmap unchanged, when the storage for the result cannot be had.
bool TransformByOrientation(TImgBitmap& bitmap, int code);

}  // namespace tw
