// What the JPEG header tells beyond the pixels: the saved APPn/COM markers and the JFIF
// resolution, written into the parameters record.
#pragma once

#include "formats/jpeg/jpeg_lib.h"
#include "imageio/marker_list.h"
#include "imageio/params.h"

namespace tw {

// Replaces list with the saved markers in file order, leaving out the file's first APP0
// (normally the JFIF header); later APP0 markers are kept.
void FillJpegMarkerList(jpeg_saved_marker_ptr markers, TImgMarkerList& list);

// Sets DpiX/DpiY from the JFIF density: units 0 and 1 as they stand, dots per centimetre
// converted to dots per inch (truncated); other units leave the resolution alone.
void ApplyJfifDensity(int densityUnit, int xDensity, int yDensity, TIOParamsVals& params);

}  // namespace tw
