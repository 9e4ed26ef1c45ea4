// Converting a bitmap's pixels from any format to 24-bit blue-green-red.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "colourspace/cielab_to_rgb.h"
#include "colourspace/cmyk_to_rgb.h"
#include "imageio/bitmap.h"

namespace tw {
namespace {

void PutGray(uint8_t* out, uint8_t gray) {
  out[0] = out[1] = out[2] = gray;
}

void PutRGB(uint8_t* out, TRGB rgb) {
  out[0] = rgb.b;
  out[1] = rgb.g;
  out[2] = rgb.r;
}

// Gray as a float of 0.0 (black) to 1.0 (white); values outside, and NaN, are clamped.
uint8_t FloatGray(const uint8_t* p) {
  float v;
  std::memcpy(&v, p, sizeof v);
  if (!(v > 0.0f)) return 0;
  return static_cast<uint8_t>(std::lround(std::min(v, 1.0f) * 255.0f));
}

// Converts one source row of `width` pixels to b, g, r. False for a format it cannot read.
bool ConvertRowTo24(const TImgBitmap& source, const uint8_t* in, uint8_t* out, int width) {
  switch (source.PixelFormat()) {
    case pf1g:
      for (int x = 0; x < width; ++x)
        PutGray(out + 3 * x, (in[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0);
      return true;
    case pf8p:
      for (int x = 0; x < width; ++x) PutRGB(out + 3 * x, source.GetPalette(in[x]));
      return true;
    case pf8g:
      for (int x = 0; x < width; ++x) PutGray(out + 3 * x, in[x]);
      return true;
    case pf16g:  // little-endian: the high byte is the second
      for (int x = 0; x < width; ++x) PutGray(out + 3 * x, in[2 * x + 1]);
      return true;
    case pf24RGB:
      std::memcpy(out, in, static_cast<size_t>(width) * 3);
      return true;
    case pf32f:
      for (int x = 0; x < width; ++x) PutGray(out + 3 * x, FloatGray(in + 4 * x));
      return true;
    case pfCMYK:
      // One translation per row gives the same colours as one per pixel: the transform
      // treats every pixel on its own.
      CMYKRowToBGR(in, out, width);
      return true;
    case pf48RGB:  // little-endian words r, g, b
      for (int x = 0; x < width; ++x, in += 6, out += 3) {
        out[0] = in[5];
        out[1] = in[3];
        out[2] = in[1];
      }
      return true;
    case pfCIELab:
      for (int x = 0; x < width; ++x, in += 3)
        PutRGB(out + 3 * x, CIELabToRGB(in[0] | in[1] << 8 | in[2] << 16));
      return true;
    case pf32RGB:
      for (int x = 0; x < width; ++x, in += 4, out += 3) std::memcpy(out, in, 3);
      return true;
    case pfNull:
      return false;
  }
  return false;
}

}  // namespace

void TImgBitmap::CopyAndConvertFormat(const TImgBitmap& source) {
  if (source.Width() != fWidth || source.Height() != fHeight || fPixelFormat != pf24RGB ||
      IsEmpty())
    return;
  for (int y = 0; y < fHeight; ++y) {
    const uint8_t* in = source.GetScanLine(y);
    uint8_t* out = GetScanLine(y);
    if (!in || !out || !ConvertRowTo24(source, in, out, fWidth)) return;
  }
  if (source.fAlphaChannel) {
    auto alpha = std::make_unique<TImgBitmap>(locMemory);
    alpha->Assign(*source.fAlphaChannel);
    SetAlphaChannel(std::move(alpha));
  }
}

}  // namespace tw
