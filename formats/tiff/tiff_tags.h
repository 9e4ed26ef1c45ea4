// The tag pass of the TIFF reader: the image directory's tags into the reader state, and the
// reader state and the EXIF, GPS and Interoperability directories into the parameters record.
#pragma once

#include "formats/tiff/tiff_directory.h"
#include "formats/tiff/tiff_vars.h"
#include "imageio/params.h"
#include "imageio/progress.h"

namespace tw {

// The four directories of one image; those not present in the file are left unloaded.
struct TTIFFImageDirectories {
  TIFFDirectory Image;
  TIFFDirectory Exif;
  TIFFDirectory Gps;
  TIFFDirectory Interop;
};

// Fills vars from the image directory. getTile is params' TIFF_GetTile (-1: the whole image).
// False, with progress aborted, when the image is refused (differing BitsPerSample).
bool ReadTIFFVars(const TIFFDirectory& image, int getTile, TTIFFVars& vars, TProgressRec& progress);

// Writes what the directories and vars hold into params, in the reader's fixed order.
void WriteTIFFParams(const TTIFFImageDirectories& directories, const TTIFFVars& vars,
                     int imageCount, TIOParamsVals& params);

// The values of the EXIF, GPS and Interoperability directories and the EXIF values that the
// image directory holds (part of WriteTIFFParams).
void WriteTIFFExifParams(const TTIFFImageDirectories& directories, const TTIFFVars& vars,
                         TIOParamsVals& params);

// DpiX/DpiY and the EXIF resolution from the reader state (part of WriteTIFFParams).
void WriteTIFFResolution(const TTIFFVars& vars, TIOParamsVals& params);

}  // namespace tw
