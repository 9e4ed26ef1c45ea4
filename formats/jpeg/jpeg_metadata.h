// The metadata blocks of a JPEG's saved markers (IPTC in APP13, EXIF and XMP in APP1) and
// the Interoperability rule that gives "R03" files the Adobe RGB (1998) profile.
#pragma once

#include "imageio/params.h"

namespace tw {

// Reads IPTC, EXIF (with the resolution it implies) and XMP from params.JPEG_MarkerList().
// A block that is not understood is passed over; nothing here fails the read. True when an
// EXIF block was read.
bool ReadJpegMetadata(TIOParamsVals& params);

// The first APP13 payload the IPTC loader accepts becomes params.IPTC_Info().
void ReadJpegIPTC(TIOParamsVals& params);
// The first APP1 payload the EXIF block reader accepts fills the EXIF values; the resolution
// then comes from EXIF when the JFIF header gave none (1 x 1), else the JFIF values stay.
// True when a block was accepted.
bool ReadJpegEXIF(TIOParamsVals& params);
// The first APP1 payload carrying the XMP namespace becomes params.XMP_Info().
void ReadJpegXMP(TIOParamsVals& params);

// "R03" files are Adobe RGB by convention: without any profile object of its own the file
// gets the built-in Adobe RGB (1998) profile.
void ApplyInteropProfileRule(TIOParamsVals& params);

}  // namespace tw
