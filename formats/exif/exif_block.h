// The EXIF block of a JPEG APP1 marker: "Exif\0\0" and then a TIFF structure, whose values go
// into the parameters record and whose second directory is the EXIF thumbnail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "imageio/params.h"

namespace tw {

// Reads the EXIF block of a JPEG APP1 marker payload ("Exif\0\0" then a TIFF structure) into
// params' EXIF values and EXIF thumbnail. False when the payload is not an EXIF block.
bool ReadExifBlock(const uint8_t* data, size_t length, TIOParamsVals& params);
// The same for a block already copied out of its marker; the thumbnail keeps it.
bool ReadExifBlock(std::shared_ptr<const std::vector<uint8_t>> block, TIOParamsVals& params);

}  // namespace tw
