/*
 * Turns facts read from the JPEG header into decoder settings. ApplyJpegColorSpace records the
 * file's colour space and sample count, then picks the output space. JpegDctMethod translates the
 * reader's DCT choice. JpegScaleDenominator picks the scale, either directly or from a wanted
 * size.
 */
#include "formats/jpeg/jpeg_color_setup.h"

namespace tw {

J_COLOR_SPACE ApplyJpegColorSpace(J_COLOR_SPACE jpegColorSpace, bool noConversion,
                                  TIOParamsVals& params) {
  switch (jpegColorSpace) {
    case JCS_GRAYSCALE:
      params.SetJPEG_ColorSpace(ioJPEG_GRAYLEV);
      params.SetSamplesPerPixel(1);
      return JCS_GRAYSCALE;
    case JCS_RGB:
      params.SetJPEG_ColorSpace(ioJPEG_RGB);
      params.SetSamplesPerPixel(3);
      // libjpeg refuses to turn RGB data into YCbCr; RGB output is just as free of
      // conversion and keeps the samples as coded.
      return noConversion ? JCS_RGB : JCS_EXT_BGR;
    case JCS_YCbCr:
      params.SetJPEG_ColorSpace(ioJPEG_YCbCr);
      params.SetSamplesPerPixel(3);
      return noConversion ? JCS_YCbCr : JCS_EXT_BGR;
    case JCS_CMYK:
      params.SetJPEG_ColorSpace(ioJPEG_CMYK);
      params.SetSamplesPerPixel(4);
      // YCCK data is also asked for as CMYK, so libjpeg turns its samples into CMYK, while the
      // recorded space stays YCbCrK.
      return JCS_CMYK;
    case JCS_YCCK:
      params.SetJPEG_ColorSpace(ioJPEG_YCbCrK);
      params.SetSamplesPerPixel(4);
      return JCS_CMYK;
    default:
      return JCS_UNKNOWN;
  }
}

J_DCT_METHOD JpegDctMethod(TIOJPEGDctMethod method) {
  switch (method) {
    case ioJPEG_IFAST:
      return JDCT_IFAST;
    case ioJPEG_FLOAT:
      return JDCT_FLOAT;
    case ioJPEG_ISLOW:
      // ioJPEG_ISLOW, and any value outside the listed ones, falls through to JDCT_ISLOW.
      break;
  }
  return JDCT_ISLOW;
}

int JpegScaleDenominator(const TIOParamsVals& params, unsigned imageWidth, unsigned imageHeight) {
  switch (params.JPEG_Scale()) {
    case ioJPEG_FULLSIZE:
      return 1;
    case ioJPEG_HALF:
      return 2;
    case ioJPEG_QUARTER:
      return 4;
    case ioJPEG_EIGHTH:
      return 8;
    case ioJPEG_AUTOCALC:
      break;
  }
  const int wantedWidth = params.Width();
  const int wantedHeight = params.Height();
  // Without a positive wanted size there is nothing to cover, so there is no reduction.
  if (wantedWidth <= 0 || wantedHeight <= 0) return 1;
  // Largest reduction first. A 4000x3000 image wanted at 900x700 fails at 8 (500x375) and passes
  // at 4 (1000x750), so the result is 4.
  for (const unsigned d : {8u, 4u, 2u}) {
    if (imageWidth / d >= static_cast<unsigned>(wantedWidth) &&
        imageHeight / d >= static_cast<unsigned>(wantedHeight))
      return static_cast<int>(d);
  }
  return 1;
}

}  // namespace tw
