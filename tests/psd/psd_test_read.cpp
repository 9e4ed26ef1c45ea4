/*
 * Runs ReadPSDStream over a view of the given bytes, with the parameters, optional bitmap,
 * optional layer list and progress callback that the options select, and returns everything the
 * read left behind in one result. Pixel24 reads a single pixel back from a 24-bit bitmap.
 */
#include "psd/psd_test_read.h"

#include "imageio/img_stream.h"

namespace tw::test {

TPSDReadResult ReadPSD(const TBytes& file, const TPSDReadOptions& options) {
  TPSDReadResult result;
  result.params->IsNativePixelFormat = options.native;
  result.params->SetGetThumbnail(options.getThumbnail);
  if (options.bitmap) result.bitmap = std::make_unique<TImgBitmap>(options.location);
  // The bitmap is filled only when it was requested, prefill is not negative and the 3 x 3
  // allocation succeeds.
  if (result.bitmap && options.prefill >= 0 && result.bitmap->Allocate(3, 3, pf24RGB))
    result.bitmap->Fill(static_cast<uint8_t>(options.prefill));
  TImgMemStream stream = TImgMemStream::View(file);
  // The progress record is given the result's abort flag and failure record, so the read reports
  // into the result.
  TProgressRec progress(result.aborted, &result.failure);
  if (options.progress) {
    progress.fOnProgress = [list = options.progress](TImageIO*, int percent) {
      list->push_back(percent);
    };
  }
  ReadPSDStream(stream, result.bitmap.get(), *result.params,
                options.layerList ? &result.layers : nullptr, options.loadLayers, progress);
  result.endPosition = stream.Position();
  return result;
}

TRGB Pixel24(const TImgBitmap& bitmap, int x, int y) {
  const uint8_t* line = bitmap.GetScanLine(y);
  // A missing scan line or an x outside the bitmap yields a zeroed TRGB.
  if (!line || x < 0 || x >= bitmap.Width()) return {};
  const uint8_t* p = line + 3 * x;
  return TRGB{p[0], p[1], p[2]};
}

}  // namespace tw::test
