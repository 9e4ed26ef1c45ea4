// TImageProc: the image-processing object bound to a bitmap; here it finds the picture's
// dominant colour.
#pragma once

#include <cstdint>
#include <functional>

#include "imageio/bitmap.h"

namespace tw {

// The share in percent of count pixels in a picture of width x height (both above 0).
double DominantColorShare(std::uint64_t count, int width, int height);

class TImageProc {
 public:
  explicit TImageProc(TImgBitmap* bitmap = nullptr) : fBitmap(bitmap) {}

  TImgBitmap* Bitmap() const { return fBitmap; }
  void SetBitmap(TImgBitmap* bitmap) { fBitmap = bitmap; }

  // Completion listeners, called after a counted picture (progress with 100, then finish).
  void SetOnProgress(std::function<void(int percent)> listener) {
    fOnProgress = std::move(listener);
  }
  void SetOnFinishWork(std::function<void()> listener) { fOnFinishWork = std::move(listener); }

  // The share in percent of pixels that have the most frequent exact colour, which goes into
  // color. Counts pf1g (black or white) and pf24RGB bitmaps; -1, with color untouched, when
  // there is no bitmap, it has no pixels, or its format is another one.
  double GetDominantColor(TRGB& color);

 private:
  void NotifyCompletion();

  TImgBitmap* fBitmap;  // unowned
  std::function<void(int)> fOnProgress;
  std::function<void()> fOnFinishWork;
};

}  // namespace tw
