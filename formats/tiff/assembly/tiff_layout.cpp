/*
 * Works out how one TIFF image sits in memory: the bitmap pixel format its samples decode into,
 * how many bytes and spread samples one stored row holds, and how a tile's pixel column maps to a
 * byte offset in a bitmap row and back.
 */
#include "formats/tiff/assembly/tiff_layout.h"

#include <algorithm>

#include "formats/tiff/tiff_values.h"

namespace tw {

TImgPixelFormat ChooseTIFFPixelFormat(const TTIFFVars& vars, bool nativePixelFormat) {
  const int samples = vars.SamplesPerPixel;
  const int bits = vars.BitsPerSample;
  using namespace tiffphotometric;
  const int photometric = vars.PhotometricInterpretation;
  const bool gray = photometric == kWhiteIsZero || photometric == kBlackIsZero;
  // Single-sample bilevel images that are not palette-based get pf1g even when no native format is
  // asked for.
  if (bits == 1 && samples == 1 && photometric != kPalette) return pf1g;
  if (!nativePixelFormat) return pf24RGB;
  if (bits == 8 && samples == 1 && photometric == kPalette) return pf8p;
  if (bits == 8 && samples == 1 && gray) return pf8g;
  if ((bits == 16 || bits == 12) && samples == 1 && gray) return pf16g;
  // 8-bit CMYK accepts extra samples, while 16-bit CMYK needs exactly four.
  if (bits == 8 && samples >= 4 && photometric == kCMYK) return pfCMYK;
  if (bits == 16 && samples == 4 && photometric == kCMYK) return pfCMYK;
  if (bits == 16 && samples == 3 && photometric == kRGB) return pf48RGB;
  return pf24RGB;
}

namespace {
bool IsYCbCr2x1(const TTIFFVars& vars) {
  return vars.PhotometricInterpretation == tiffphotometric::kYCbCr &&
         vars.YCbCrSubSampling[0] == 2 && vars.YCbCrSubSampling[1] == 1;
}
}  // namespace

int64_t TIFFRowBytes(const TTIFFVars& vars, int width) {
  if (width <= 0) return 0;
  // A trailing odd pixel still occupies a whole group, so the row is rounded up to groups.
  if (IsYCbCr2x1(vars) && vars.PlanarConfiguration != 2 && vars.BitsPerSample == 8)
    return (static_cast<int64_t>(width) + 1) / 2 * 4;
  // Each plane's rows hold one sample per pixel, so separate planes count one sample.
  const int64_t samplesPerPixel =
      vars.PlanarConfiguration == 2 ? 1 : std::max<int64_t>(vars.SamplesPerPixel, 1);
  // Example: width 5 with 3 samples of 4 bits gives 60 bits, rounded up to 8 bytes.
  const int64_t bits =
      static_cast<int64_t>(width) * samplesPerPixel * std::max<int64_t>(vars.BitsPerSample, 1);
  return (bits + 7) / 8;
}

int64_t TIFFRowSamples(const TTIFFVars& vars, int width) {
  if (width <= 0) return 0;
  const int64_t samplesPerPixel =
      vars.PlanarConfiguration == 2 ? 1 : std::max<int64_t>(vars.SamplesPerPixel, 1);
  return static_cast<int64_t>(width) * samplesPerPixel;
}

int64_t TIFFTileByteOffset(TImgPixelFormat format, int x) {
  switch (format) {
    case pf24RGB:
      return static_cast<int64_t>(x) * 3;
    case pf8g:
    case pf8p:
      return x;
    case pf16g:
      return static_cast<int64_t>(x) * 2;
    case pf1g:
      // Example: x 16 gives byte 2; x 12 starts mid-byte, so -1.
      return x % 8 == 0 ? x / 8 : -1;
    default:
      return -1;
  }
}

int TIFFColumnOfByteOffset(TImgPixelFormat format, int64_t byteOffset) {
  const int bits = BitsPerPixel(format);
  if (bits <= 0) return 0;
  // Example: a 24-bit format turns offset 30 into column 10.
  return static_cast<int>(byteOffset * 8 / bits);
}

}  // namespace tw
