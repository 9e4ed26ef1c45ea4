// Decoder settings chosen from the header: colour-space bookkeeping in the parameters
// record, the output colour space asked of libjpeg, the DCT method and the scale.
#pragma once

#include "formats/jpeg/jpeg_lib.h"
#include "imageio/params.h"

namespace tw {

// Records JPEG_ColorSpace and SamplesPerPixel for the file's colour space (an unknown space
// leaves both alone) and returns the output colour space to ask for:
// - YCbCr and RGB data as blue-green-red rows (the bitmap's byte order);
// - with noConversion, YCbCr data as its raw samples and RGB data as r, g, b in file order;
// - grayscale as grayscale, CMYK and YCCK as CMYK, unknown as unknown.
J_COLOR_SPACE ApplyJpegColorSpace(J_COLOR_SPACE jpegColorSpace, bool noConversion,
                                  TIOParamsVals& params);

J_DCT_METHOD JpegDctMethod(TIOJPEGDctMethod method);

// The scale denominator (1, 2, 4 or 8) for params.JPEG_Scale(). With ioJPEG_AUTOCALC and a
// positive params Width and Height taken as the wanted size: the largest reduction that
// still covers it.
int JpegScaleDenominator(const TIOParamsVals& params, unsigned imageWidth, unsigned imageHeight);

}  // namespace tw
