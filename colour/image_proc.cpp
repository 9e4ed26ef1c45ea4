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

double TImageProc::GetDominantColor(TRGB& color) {
  if (fBitmap == nullptr) return -1;
  const TImgBitmap& bitmap = *fBitmap;
  if (bitmap.Width() <= 0 || bitmap.Height() <= 0) return -1;
  const double total = static_cast<double>(bitmap.Width()) * bitmap.Height();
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
    // Divided first, multiplied afterwards, so that shares round the same way everywhere.
    result = static_cast<double>(counted->count) / total * 100;
  }
  NotifyCompletion();
  return result;
}

void TImageProc::NotifyCompletion() {
  if (fOnProgress) fOnProgress(100);
  if (fOnFinishWork) fOnFinishWork();
}

}  // namespace tw
