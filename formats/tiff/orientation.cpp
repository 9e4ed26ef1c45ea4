/*
 * Rewrites a bitmap, and its alpha channel if it has one, so that its pixels stand upright for an
 * orientation code from 2 to 8. Target maps each stored pixel to its new place, and
 * CopyTransformed builds a turned or mirrored copy pixel by pixel. TransformByOrientation swaps
 * that copy in only after every part has been built, so a failure leaves the bitmap as it was.
 */
#include "formats/tiff/orientation.h"

#include <cstring>
#include <utility>

namespace tw {

namespace {

// Where the stored pixel (x, y) of a width x height image goes in the upright image.
std::pair<int, int> Target(int code, int x, int y, int width, int height) {
  // Codes 5 to 8 swap the axes. For example, code 6 on a 4 x 3 image sends (0, 0) to (2, 0) in a 3
  // x 4 result.
  switch (code) {
    case 2:
      return {width - 1 - x, y};
    case 3:
      return {width - 1 - x, height - 1 - y};
    case 4:
      return {x, height - 1 - y};
    case 5:
      return {y, x};
    case 6:
      return {height - 1 - y, x};
    case 7:
      return {height - 1 - y, width - 1 - x};
    case 8:
      return {y, width - 1 - x};
    default:
      return {x, y};
  }
}

bool GetBit(const uint8_t* row, int x) {
  // Bits are packed high bit first: x = 10 is in byte 1, at shift 7 - 2 = 5.
  return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

void SetBit(uint8_t* row, int x, bool on) {
  const auto mask = static_cast<uint8_t>(0x80 >> (x & 7));
  if (on)
    row[x >> 3] |= mask;
  else
    row[x >> 3] &= static_cast<uint8_t>(~mask);
}

bool CopyTransformed(const TImgBitmap& source, TImgBitmap& target, int code) {
  const int width = source.Width();
  const int height = source.Height();
  // Only 1-bit or whole-byte pixels are copied, as the caller checks. A false return can leave
  // target partly written.
  const bool turned = code >= 5;
  if (!target.Allocate(turned ? height : width, turned ? width : height, source.PixelFormat()))
    return false;
  const int bits = BitsPerPixel(source.PixelFormat());
  const size_t bytes = static_cast<size_t>(bits / 8);
  for (int y = 0; y < height; ++y) {
    const uint8_t* from = source.GetScanLine(y);
    for (int x = 0; x < width; ++x) {
      const auto [tx, ty] = Target(code, x, y, width, height);
      uint8_t* to = target.GetScanLine(ty);
      if (!from || !to) return false;
      if (bits == 1)
        SetBit(to, tx, GetBit(from, x));
      else
        std::memcpy(to + static_cast<size_t>(tx) * bytes, from + static_cast<size_t>(x) * bytes,
                    bytes);
    }
  }
  for (int i = 0; i < source.PaletteLength(); ++i) target.SetPalette(i, source.GetPalette(i));
  return true;
}

}  // namespace

bool TransformByOrientation(TImgBitmap& bitmap, int code) {
  const int bits = BitsPerPixel(bitmap.PixelFormat());
  // Codes outside 2..8, and pixel sizes this code does not copy, count as success with nothing
  // changed.
  if (code < 2 || code > 8 || bitmap.IsEmpty() || bits == 0 || (bits != 1 && bits % 8 != 0))
    return true;
  TImgBitmap result(bitmap.Location());
  result.SetMemoryBudget(bitmap.MemoryBudget());  // the turned copy is held beside the picture
  if (!CopyTransformed(bitmap, result, code)) return false;
  if (bitmap.HasAlphaChannel()) {
    auto alpha = std::make_unique<TImgBitmap>(bitmap.AlphaChannel().Location());
    if (!CopyTransformed(bitmap.AlphaChannel(), *alpha, code)) return false;
    result.SetAlphaChannel(std::move(alpha));
  }
  bitmap.Swap(result);
  return true;
}

}  // namespace tw
