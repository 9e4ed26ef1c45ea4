/*
 * Writes decoded strip or tile rows into a bitmap. AssembleRows picks a row form from the image's
 * tags and hands JPEG data to its own assembler. For every other form it decodes each row with a
 * TStripDecoder, undoes the predictor and writes the row through WriteRowForm from byteOffset on,
 * with a mask when alpha is kept. AssemblePlanarRows keeps one decoder per sample plane and
 * interleaves 8-bit RGB or CMYK planes itself. Both stop at the bitmap's last row, at a row that
 * fails to decode, when data runs out, or when progress aborts.
 */
#include "formats/tiff/assembly/assemble_rows.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "colourspace/convert_color.h"
#include "formats/tiff/assembly/predictor.h"
#include "formats/tiff/assembly/row_forms.h"
#include "formats/tiff/assembly/row_progress.h"
#include "formats/tiff/assembly/strip_decoder.h"
#include "formats/tiff/assembly/tiff_layout.h"
#include "formats/tiff/jpeg/tiff_jpeg_strip.h"
#include "imageio/global_settings.h"

namespace tw {

namespace {

// No real image has rows this long; larger values come from damaged tags.
constexpr int64_t kMaxRowBytes = int64_t{1} << 24;

// Pixels of a strip row that fit into the bitmap row from byteOffset on.
int PixelsThatFit(const TImgBitmap& bitmap, int64_t byteOffset, int width) {
  const int bits = BitsPerPixel(bitmap.PixelFormat());
  if (bits <= 0 || byteOffset < 0 || byteOffset >= bitmap.RowLen()) return 0;
  // For example, a 24-bit row of 300 bytes written from offset 240 leaves 60 bytes, and 60 * 8 /
  // 24 = 20 pixels, so a strip width of 64 is cut to 20. An offset at or past the row's end gives
  // 0.
  return static_cast<int>(std::min<int64_t>(width, (bitmap.RowLen() - byteOffset) * 8 / bits));
}

TImgMask* AlphaTarget(const TTIFFVars& vars) {
  // With IgnoreAlpha set, no mask is handed on even when one exists.
  return vars.IgnoreAlpha ? nullptr : vars.AlphaChannel;
}

bool ValidRowBytes(int64_t rowBytes) {
  // Row sizes of zero or less, or above 2^24 bytes, are refused before any decoder is built.
  return rowBytes > 0 && rowBytes <= kMaxRowBytes;
}

}  // namespace

void AssembleRows(TTIFFVars& vars, TImgBitmap& bitmap, int startRow, TProgressRec& progress,
                  int rows, int width, size_t dataLength, uint8_t* data, int64_t byteOffset) {
  const TTIFFRowForm form = SelectRowForm(vars);
  // JPEG data skips the row-size check and the row decoder here.
  if (form == TTIFFRowForm::Jpeg) {
    AssembleJpegStrip(vars, bitmap, startRow, progress, rows, width, data, dataLength, byteOffset);
    return;
  }
  // Unsupported forms and empty strips return without touching the bitmap or progress.
  if (form == TTIFFRowForm::Unsupported || rows <= 0 || width <= 0) return;
  const int64_t rowBytes = TIFFRowBytes(vars, width);
  if (!ValidRowBytes(rowBytes)) {
    progress.Fail(TFailure::fTooLarge, "TIFF: a row is longer than a row may be");
    return;
  }

  TStripDecoder decoder(vars, data, dataLength, width, rows, rowBytes);
  std::vector<uint8_t> scratch;
  TRowTarget target;
  // A tile reaching past the bitmap's right edge writes only the pixels that fit.
  target.width = PixelsThatFit(bitmap, byteOffset, width);
  target.format = bitmap.PixelFormat();
  target.mask = AlphaTarget(vars);
  // The mask column matches byteOffset, so alpha lands on the same pixels as the colour.
  target.maskX = TIFFColumnOfByteOffset(bitmap.PixelFormat(), byteOffset);

  // Rows past the bitmap's height, as in the last strip or in bottom tiles, are never decoded.
  for (int r = 0; r < rows && startRow + r < bitmap.Height(); ++r) {
    if (!decoder.DecodeRow()) {
      progress.Fail(TFailure::fDamaged, "TIFF: the data of row " + std::to_string(startRow + r) +
                                            " cannot be decoded");
      break;
    }
    if (decoder.Exhausted()) break;  // the strip's data ends here; its later rows stay as they are
    uint8_t* row = decoder.Row();
    // This runs before UndoPredictor because its result, whether the row's words are big-endian,
    // tells the predictor which byte order to add the differences in.
    const bool bigEndianWords = PrepareRowForPredictor(form, vars, row, decoder.RowLength(), width);
    UndoPredictor(vars, row, decoder.RowLength(), width, false, bigEndianWords);
    uint8_t* line = bitmap.GetScanLine(startRow + r);
    // A null scan line skips the write, but the row still counts toward progress.
    if (line != nullptr) {
      target.pixels = line + byteOffset;
      target.maskY = startRow + r;
      WriteRowForm(form, vars, row, decoder.RowLength(), target, scratch);
    }
    StepTIFFProgress(progress, progress.per1);
    if (progress.IsAborting()) break;
  }
}

int TIFFPlanesUsed(const TTIFFVars& vars) {
  // Gives 3 for 8-bit RGB (photometric 2) with three samples. Gives 4 for 8-bit photometric 5 with
  // four or more samples, of which only the first four planes are read. Gives 0 otherwise, which
  // AssemblePlanarRows takes as nothing to do.
  const int p = vars.PhotometricInterpretation;
  if (vars.BitsPerSample != 8) return 0;
  if (p == 2 && vars.SamplesPerPixel == 3) return 3;
  if (p == 5 && vars.SamplesPerPixel >= 4) return 4;
  return 0;
}

namespace {

void WritePlanarRgb(const TTIFFVars& vars,
                    const std::vector<std::unique_ptr<TStripDecoder>>& planes, uint8_t* line,
                    int width) {
  for (int x = 0; x < width; ++x) {
    uint8_t* pixel = line + static_cast<int64_t>(x) * 3;
    // The planes arrive as R, G, B while pf24RGB stores B, G, R, so plane 2 goes to byte 0.
    pixel[0] = planes[2]->Row()[x];
    pixel[1] = planes[1]->Row()[x];
    pixel[2] = planes[0]->Row()[x];
  }
  // The differences run along the written row, channel by channel.
  UndoPredictor(vars, line, static_cast<int64_t>(width) * 3, width, false, false);
}

void WritePlanarCmyk(const TTIFFVars& vars,
                     const std::vector<std::unique_ptr<TStripDecoder>>& planes, uint8_t* line,
                     TImgPixelFormat format, int width, std::vector<uint8_t>& scratch) {
  scratch.resize(static_cast<size_t>(width) * 4);
  for (size_t c = 0; c < 4; ++c) {
    uint8_t* plane = planes[c]->Row();
    // Here the predictor runs on each plane row on its own before interleaving, unlike the RGB
    // path, which runs it on the interleaved line.
    UndoPredictor(vars, plane, planes[c]->RowLength(), width, true, false);
    for (int x = 0; x < width; ++x)
      scratch[static_cast<size_t>(x) * 4 + c] = static_cast<uint8_t>(255 - plane[x]);
  }
  // Any other format, or pf24RGB without a conversion function, leaves the line as it was.
  if (format == pfCMYK)
    std::memcpy(line, scratch.data(), scratch.size());
  else if (format == pf24RGB && ImgGlobalSettings().ConvertColorFunction != nullptr)
    ImgGlobalSettings().ConvertColorFunction(scratch.data(), csCMYK, line, csBGR, width,
                                             vars.RefParams);
}

}  // namespace

void AssemblePlanarRows(TTIFFVars& vars, TImgBitmap& bitmap, int startRow, TProgressRec& progress,
                        int rows, int width, const TPlanarStrip& strip) {
  const int used = TIFFPlanesUsed(vars);
  if (used == 0 || strip.planes < used || rows <= 0 || width <= 0) return;
  const TImgPixelFormat format = bitmap.PixelFormat();
  // Three planes write only pf24RGB. Four planes write pfCMYK directly or are converted to
  // pf24RGB.
  if (used == 3 ? format != pf24RGB : (format != pf24RGB && format != pfCMYK)) return;
  const int64_t rowBytes = TIFFRowBytes(vars, width);
  if (!ValidRowBytes(rowBytes)) {
    progress.Fail(TFailure::fTooLarge, "TIFF: a row is longer than a row may be");
    return;
  }

  std::vector<std::unique_ptr<TStripDecoder>> planes;
  for (size_t s = 0; s < static_cast<size_t>(used); ++s)
    planes.push_back(std::make_unique<TStripDecoder>(vars, strip.datas[s], strip.sizes[s], width,
                                                     rows, rowBytes));
  // Planar rows always start at the line's first byte, so the offset is 0.
  const int fit = PixelsThatFit(bitmap, 0, width);
  std::vector<uint8_t> scratch;

  for (int r = 0; r < rows && startRow + r < bitmap.Height(); ++r) {
    bool exhausted = false;
    for (auto& plane : planes) {
      if (!plane->DecodeRow()) {
        progress.Fail(TFailure::fDamaged, "TIFF: the data of row " +
                                              std::to_string(startRow + r) + " cannot be decoded");
        return;
      }
      exhausted |= plane->Exhausted();
    }
    // If any plane has run out, the row is dropped and the strip ends, since the other planes
    // cannot fill the pixels alone.
    if (exhausted) break;
    uint8_t* line = bitmap.GetScanLine(startRow + r);
    // Every plane row holds at least width samples (the decoder's row buffer is sized so).
    if (line != nullptr && fit > 0) {
      if (used == 3)
        WritePlanarRgb(vars, planes, line, fit);
      else
        WritePlanarCmyk(vars, planes, line, format, fit, scratch);
    }
    StepTIFFProgress(progress, progress.per1);
    if (progress.IsAborting()) break;
  }
}

}  // namespace tw
