// Keeps COM and APPn markers in libjpeg's list of saved markers with block copies: libjpeg's
// own saver copies a byte at a time, which for the large EXIF and XMP blocks of camera files
// costs more than the rest of reading the header.
#pragma once

#include "formats/jpeg/jpeg_lib.h"

namespace tw {

// Installs the block-copying saver for COM and APP1..APP13 and APP15. APP0 and APP14 stay
// with libjpeg's saver, which also reads the JFIF and Adobe headers from them. Each marker is
// appended to cinfo->marker_list whole, as jpeg_save_markers(cinfo, code, 0xFFFF) would.
// The data source must never suspend.
void SaveMarkersByBlocks(j_decompress_ptr cinfo);

}  // namespace tw
