#include "formats/tiff/jpeg/tiff_jpeg_strip.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <utility>

#include "formats/jpeg/jpeg_reader.h"
#include "formats/tiff/assembly/row_progress.h"
#include "imageio/img_stream.h"
#include "imageio/params.h"

namespace tw {

namespace {

// The fields of the shared parameters record that a JPEG read overwrites and that must keep
// describing the TIFF image.
class TSavedImageFields {
 public:
  explicit TSavedImageFields(TIOParamsVals& params)
      : fParams(params),
        fDpiX(params.DpiX()),
        fDpiY(params.DpiY()),
        fWidth(params.Width()),
        fHeight(params.Height()),
        fOriginalWidth(params.OriginalWidth()),
        fOriginalHeight(params.OriginalHeight()),
        fImageCount(params.ImageCount()) {}
  ~TSavedImageFields() {
    fParams.SetImageCount(fImageCount);
    fParams.SetDpiX(fDpiX);
    fParams.SetDpiY(fDpiY);
    fParams.SetWidth(fWidth);
    fParams.SetHeight(fHeight);
    fParams.SetOriginalWidth(fOriginalWidth);
    fParams.SetOriginalHeight(fOriginalHeight);
  }
  TSavedImageFields(const TSavedImageFields&) = delete;
  TSavedImageFields& operator=(const TSavedImageFields&) = delete;

 private:
  TIOParamsVals& fParams;
  int fDpiX, fDpiY, fWidth, fHeight, fOriginalWidth, fOriginalHeight, fImageCount;
};

bool IsSingleBlock(const TTIFFVars& vars) {
  const bool tiled = vars.TileWidth > 0 || vars.TileLength > 0;
  return (tiled ? vars.TileOffsets.size() : vars.StripOffsets.size()) == 1;
}

// The JPEG components of an RGB image are r, g, b; the bitmap holds b, g, r.
void SwapRedAndBlue(TImgBitmap& bitmap) {
  if (bitmap.PixelFormat() != pf24RGB) return;
  for (int y = 0; y < bitmap.Height(); ++y) {
    uint8_t* row = bitmap.GetScanLine(y);
    for (int x = 0; x < bitmap.Width(); ++x) std::swap(row[3 * x], row[3 * x + 2]);
  }
}

// Copies at most rows x width pixels of source into target with its top-left pixel at
// (column, startRow), cut to the target.
void CopyInto(const TImgBitmap& source, TImgBitmap& target, int column, int startRow, int rows,
              int width) {
  if (source.PixelFormat() != target.PixelFormat()) return;
  const int bits = BitsPerPixel(target.PixelFormat());
  if (bits < 8 || column < 0 || column >= target.Width()) return;
  const int64_t bytesPerPixel = bits / 8;
  const int64_t pixels = std::min({source.Width(), target.Width() - column, width});
  if (pixels <= 0) return;
  for (int y = 0; y < std::min(source.Height(), rows); ++y) {
    uint8_t* out = target.GetScanLine(startRow + y);
    const uint8_t* in = source.GetScanLine(y);
    if (out == nullptr || in == nullptr) break;
    std::memcpy(out + column * bytesPerPixel, in, static_cast<size_t>(pixels * bytesPerPixel));
  }
}

}  // namespace

void AssembleJpegStrip(TTIFFVars& vars, TImgBitmap& bitmap, int startRow, TProgressRec& progress,
                       int rows, int width, const uint8_t* data, size_t dataLength,
                       int64_t byteOffset) {
  if (vars.RefParams == nullptr || data == nullptr || dataLength == 0) return;
  TIOParamsVals& params = *vars.RefParams;
  TImgMemStream input = TImgMemStream::View(std::span<const uint8_t>(data, dataLength));
  TImgMemStream tables = TImgMemStream::View(std::span<const uint8_t>(vars.JPEGTables));
  TImgStream* tablesStream = vars.JPEGTables.empty() ? nullptr : &tables;

  // The JPEG reader allocates the strip's bitmap at the size its header gives.
  TImgBitmap strip(locMemory);

  // Several strips: the JPEG reader reports nothing itself; the strips count instead.
  const bool single = IsSingleBlock(vars);
  TProgressRec quiet(*progress.Aborting, progress.Status);
  if (!single) StepTIFFProgress(progress, progress.per2);
  TProgressRec& jpegProgress = single ? progress : quiet;

  TJpegReadOptions options;
  options.RowLimit = -1;
  options.EmbeddedProfile = true;
  options.ColorManagedOutput = false;
  options.InvertCMYK = true;
  options.Metadata = false;
  options.NoConversion = vars.PhotometricInterpretation == 2;
  options.ParamsOnly = false;
  {
    TSavedImageFields saved(params);
    ReadJpegStream(input, tablesStream, &strip, params.IsNativePixelFormat, options, jpegProgress,
                   params);
  }
  if (progress.IsAborting()) return;
  if (vars.PhotometricInterpretation == 2) SwapRedAndBlue(strip);
  if (!strip.IsEmpty() && strip.PixelFormat() != bitmap.PixelFormat())
    strip.SetPixelFormat(bitmap.PixelFormat());
  const int channels = std::max(bitmap.ChannelCount(), 1);
  const int bytesPerChannel = std::max(BitsPerPixel(bitmap.PixelFormat()) / 8 / channels, 1);
  CopyInto(strip, bitmap, static_cast<int>(byteOffset / channels / bytesPerChannel), startRow, rows,
           width);
}

}  // namespace tw
