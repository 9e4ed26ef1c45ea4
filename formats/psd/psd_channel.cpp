/*
 * Maps PSD colour modes and depths to bitmap pixel formats, and each file channel to a colour
 * sample slot or the alpha plane. It then decodes one channel's rows into the bitmap.
 * PSDDecodeChannel sets the row table's raw row size, allocates the bitmap and looks up the
 * channel's place. Every row then goes through PSDReadRow into either the colour scanline at the
 * sample offset or the alpha channel. A channel with no place reads no rows and still returns
 * true.
 */
#include "formats/psd/psd_channel.h"

#include <cstring>

namespace tw {
namespace {

using Role = TPSDChannelRole;

bool IsWordFormat(TImgPixelFormat format) {
  return format == pf16g || format == pf48RGB;
}

// The table holds three runs of 256 bytes. Palette entry i takes one byte from each run, and the
// run at offset 512 is TRGB's first field.
void SetIndexedPalette(TImgBitmap& bitmap, const TPSDColorTable* colorTable) {
  for (int i = 0; i < 256; ++i) {
    const auto level = static_cast<uint8_t>(i);
    // Without a colour table the indices are taken as grey levels.
    const TRGB color = colorTable
                           ? TRGB{(*colorTable)[512 + i], (*colorTable)[256 + i], (*colorTable)[i]}
                           : TRGB{level, level, level};
    bitmap.SetPalette(i, color);
  }
}

// Puts the samples of one unpacked row into a scanline, one sample per pixel.
void PlaceColorRow(const std::vector<uint8_t>& row, uint8_t* line, const TPSDImageShape& shape,
                   TImgPixelFormat format, int index) {
  const size_t width = static_cast<size_t>(shape.width);
  if (shape.depth == 1) {
    // The file marks black with 1; 1-bit bitmaps mark white with 1.
    for (size_t i = 0; i < row.size(); ++i) line[i] = static_cast<uint8_t>(~row[i]);
    return;
  }
  // Example: pf24RGB gives 3 bytes per pixel, so sample index 2 of pixel x lands at byte x*3+2; in
  // pf48RGB index 1 lands at x*6+2.
  const size_t pixelBytes = static_cast<size_t>(BitsPerPixel(format) / 8);
  if (shape.depth == 8) {
    for (size_t x = 0; x < width; ++x) line[x * pixelBytes + static_cast<size_t>(index)] = row[x];
  } else if (IsWordFormat(format)) {
    for (size_t x = 0; x < width; ++x) {
      // The file's big-endian pair is rebuilt into a word and copied in the machine's own byte
      // order.
      const auto word = static_cast<uint16_t>((row[2 * x] << 8) | row[2 * x + 1]);
      std::memcpy(line + x * pixelBytes + static_cast<size_t>(index) * 2, &word, 2);
    }
  } else {
    // 16-bit samples stored in 8-bit formats keep their high byte.
    for (size_t x = 0; x < width; ++x)
      line[x * pixelBytes + static_cast<size_t>(index)] = row[2 * x];
  }
  if (shape.mode == psdLab && index != 0) {
    // a and b are stored with an offset of 128; the bitmap holds them as signed bytes.
    for (size_t x = 0; x < width; ++x) line[x * pixelBytes + static_cast<size_t>(index)] -= 128;
  }
}

void WriteTransparentIndexRow(TImgBitmap& bitmap, int y, int transparentIndex) {
  uint8_t* alpha = bitmap.AlphaChannel().GetScanLine(y);
  const uint8_t* line = bitmap.GetScanLine(y);
  if (!alpha || !line) return;
  // Runs after the row is placed, so it compares the new indices: the matching index gets alpha 0,
  // every other index gets 255.
  for (int x = 0; x < bitmap.Width(); ++x) alpha[x] = line[x] == transparentIndex ? 0 : 255;
}

void DecodeColorChannel(TPSDInput& input, TImgBitmap& bitmap, const TPSDImageShape& shape,
                        const TPSDColorTable* colorTable, int transparentIndex, TPSDRowTable& rows,
                        int index) {
  const TImgPixelFormat format = bitmap.PixelFormat();
  const bool indexed = format == pf8p;
  // The palette is written once, before any row.
  if (indexed) SetIndexedPalette(bitmap, colorTable);
  std::vector<uint8_t> row;
  std::vector<uint8_t> scratch;
  for (int y = 0; y < shape.height; ++y) {
    // The row is read even when the scanline is missing, so the row table stays in step with the
    // file.
    PSDReadRow(input, rows, row, scratch);
    uint8_t* line = bitmap.GetScanLine(y);
    if (!line) continue;
    PlaceColorRow(row, line, shape, format, index);
    if (indexed && transparentIndex >= 0) WriteTransparentIndexRow(bitmap, y, transparentIndex);
  }
}

void DecodeAlphaChannel(TPSDInput& input, TImgBitmap& bitmap, const TPSDImageShape& shape,
                        TPSDRowTable& rows) {
  TImgBitmap& alpha = bitmap.AlphaChannel();
  // With 16-bit samples every second byte is taken, the high byte of each big-endian pair.
  const size_t step = shape.depth == 16 ? 2 : 1;
  std::vector<uint8_t> row;
  std::vector<uint8_t> scratch;
  for (int y = 0; y < shape.height; ++y) {
    PSDReadRow(input, rows, row, scratch);
    uint8_t* line = alpha.GetScanLine(y);
    if (!line) continue;
    for (size_t x = 0; x < static_cast<size_t>(shape.width); ++x) line[x] = row[x * step];
  }
}

}  // namespace

TImgPixelFormat PSDPixelFormat(int mode, int depth) {
  switch (mode) {
    case psdBitmap:
      // Depths the mode does not handle give pfNull, which makes PSDDecodeChannel refuse the
      // channel.
      return depth == 1 ? pf1g : pfNull;
    case psdGrayscale:
    case psdDuotone:
      return depth == 8 ? pf8g : depth == 16 ? pf16g : pfNull;
    case psdIndexed:
    case psdMultichannel:
      if (depth != 8) return pfNull;
      return mode == psdIndexed ? pf8p : pf8g;
    case psdRGB:
      return depth == 8 ? pf24RGB : depth == 16 ? pf48RGB : pfNull;
    case psdCMYK:
      return depth == 8 || depth == 16 ? pfCMYK : pfNull;
    case psdLab:
      return depth == 8 || depth == 16 ? pfCIELab : pfNull;
    default:
      return pfNull;
  }
}

TImgPixelFormat PSDShapeFormat(const TPSDImageShape& shape) {
  if (shape.format == pfNull) return PSDPixelFormat(shape.mode, shape.depth);
  // A given format, as a user mask has, is taken only at depth 8 or 16.
  return shape.depth == 8 || shape.depth == 16 ? shape.format : pfNull;
}

TPSDChannelPlace PSDChannelPlace(int mode, int depth, int channel) {
  switch (mode) {
    case psdBitmap:
      if (channel == 0) return {Role::Color, 0};
      break;
    case psdGrayscale:
    case psdMultichannel:
    case psdDuotone:
      if (channel == 0) return {Role::Color, 0};
      // Channel -1 is alpha here; bitmap and indexed modes place no alpha.
      if (channel == 1 || channel == -1) return {Role::Alpha, 0};
      break;
    case psdIndexed:
      if (channel == 0) return {Role::Color, 0};
      break;
    case psdRGB:
      // At depth 8 the samples go in reverse order: channel 0 goes to slot 2 and channel 2 to slot
      // 0. At depth 16 they keep the file's order.
      if (channel >= 0 && channel <= 2) return {Role::Color, depth == 16 ? channel : 2 - channel};
      if (channel == 3 || channel == -1) return {Role::Alpha, 0};
      break;
    case psdCMYK:
      if (channel >= 0 && channel <= 3) return {Role::Color, channel};
      if (channel == 4 || channel == -1) return {Role::Alpha, 0};
      break;
    case psdLab:
      if (channel >= 0 && channel <= 2) return {Role::Color, channel};
      if (channel == 3 || channel == -1) return {Role::Alpha, 0};
      break;
    default:
      break;
  }
  return {};
}

int PSDPlacedChannelCount(int mode, int depth, int channels) {
  int placed = 0;
  while (placed < channels && PSDChannelPlace(mode, depth, placed).role != Role::None) ++placed;
  return placed;
}

bool PSDDecodeChannel(TPSDInput& input, TImgBitmap& bitmap, const TPSDImageShape& shape,
                      const TPSDColorTable* colorTable, int transparentIndex, TPSDRowTable& rows,
                      int channel) {
  const TImgPixelFormat format = PSDShapeFormat(shape);
  // A negative dimension is refused before any allocation.
  if (format == pfNull || shape.width < 0 || shape.height < 0) return false;
  // Must be set before any row is read, since PSDReadRow sizes its rows from the table.
  rows.rawRowSize =
      static_cast<size_t>(PSDRawRowSize(static_cast<uint64_t>(shape.width), shape.depth));
  if (!bitmap.Allocate(shape.width, shape.height, format)) return false;
  // A user mask is grey whatever the document's mode.
  const int mode = shape.format == pfNull ? shape.mode : psdGrayscale;
  const TPSDChannelPlace place = PSDChannelPlace(mode, shape.depth, channel);
  if (place.role == Role::Color) {
    TPSDImageShape placed = shape;
    placed.mode = mode;
    DecodeColorChannel(input, bitmap, placed, colorTable, transparentIndex, rows, place.index);
  } else if (place.role == Role::Alpha) {
    // Alpha is placed the same way in every mode, so the original shape is passed.
    DecodeAlphaChannel(input, bitmap, shape, rows);
  }
  return true;
}

}  // namespace tw
