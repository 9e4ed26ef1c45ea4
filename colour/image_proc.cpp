#include "colour/image_proc.h"

#include <optional>
#include <vector>

#include "colour/dominant_color.h"

namespace tw {
namespace {

// Row addresses top row first, or nothing when a row is missing or shorter than the pixels
// it must hold.
std::optional<std::vector<const std::uint8_t*>> RowsOf(const TImgBitmap& bitmap,
                                                       std::int64_t bytesPerRow) {
  if (bitmap.RowLen() < bytesPerRow) return std::nullopt;
  std::vector<const std::uint8_t*> rows(static_cast<std::size_t>(bitmap.Height()));
  for (int y = 0; y < bitmap.Height(); ++y) {
    rows[static_cast<std::size_t>(y)] = bitmap.GetScanLine(y);
    if (rows[static_cast<std::size_t>(y)] == nullptr) return std::nullopt;
  }
  return rows;
}

}  // namespace

double DominantColorShare(std::uint64_t count, int width, int height) {
  const double total = static_cast<double>(width) * height;
  // Divided first, multiplied afterwards, so that shares round the same way everywhere.
  return static_cast<double>(count) / total * 100;
}

double TImageProc::GetDominantColor(TRGB& color) {
  if (fBitmap == nullptr) return -1;
  const TImgBitmap& bitmap = *fBitmap;
  if (bitmap.Width() <= 0 || bitmap.Height() <= 0) return -1;
  const std::int64_t width = bitmap.Width();

  double result = -1;
  std::optional<TColorCount> counted;
  if (bitmap.PixelFormat() == pf1g) {
    if (auto rows = RowsOf(bitmap, (width + 7) / 8))
      counted = CountDominantColor1(*rows, bitmap.Width());
  } else if (bitmap.PixelFormat() == pf24RGB) {
    if (auto rows = RowsOf(bitmap, width * 3))
      counted = CountDominantColor24(*rows, bitmap.Width());
  }
  if (counted) {
    color = counted->color;
    result = DominantColorShare(counted->count, bitmap.Width(), bitmap.Height());
  }
  NotifyCompletion();
  return result;
}

void TImageProc::NotifyCompletion() {
  if (fOnProgress) fOnProgress(100);
  if (fOnFinishWork) fOnFinishWork();
}

}  // namespace tw
