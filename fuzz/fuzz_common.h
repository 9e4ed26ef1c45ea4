// Shared by the fuzz targets: run a reader on bytes the way the front end runs it on a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

#include "colour/dominant_color.h"
#include "colour/dominant_color_sink.h"
#include "colour/image_proc.h"
#include "imageio/bitmap.h"
#include "imageio/buffered_read_stream.h"
#include "imageio/img_stream.h"
#include "imageio/params.h"
#include "imageio/progress.h"

namespace tw::fuzz {

// Pictures beyond this many pixels are not counted: a few kilobytes of compressed data can
// describe a picture of tens of millions of pixels, and counting those under the sanitizers
// takes longer than the time limit of one input without exercising anything new.
inline constexpr long long kMaxCountedPixels = 1LL << 22;

// Pictures beyond this many pixels are not loaded whole: the work grows with the picture, not
// with the input, and under the sanitizers such a load outlasts the time limit of one input.
// The tests of the plugin load them.
inline constexpr long long kMaxLoadedPixels = 1LL << 26;

inline bool WorthLoading(const TIOParamsVals& params) {
  return static_cast<long long>(params.Width()) * params.Height() <= kMaxLoadedPixels;
}

// Counts the colours of what a full load left, as the plugin does after a load.
inline void CountColours(TImgBitmap& bitmap) {
  if (static_cast<long long>(bitmap.Width()) * bitmap.Height() > kMaxCountedPixels) return;
  if (bitmap.PixelFormat() != pf1g && bitmap.PixelFormat() != pf24RGB)
    bitmap.SetPixelFormat(pf24RGB);
  TRGB colour;
  TImageProc(&bitmap).GetDominantColor(colour);
}

// The colour counted from the rows a reader handed to sink must be the one counted from the
// bitmap the same reader filled from the same bytes; anything else is a fault worth a crash.
inline void ExpectSameColourAsBitmap(TDominantColorSink& sink, const TImgBitmap& bitmap) {
  if (!sink.HasBegun() || sink.Width() != bitmap.Width() || sink.Height() != bitmap.Height())
    return;
  if (static_cast<long long>(bitmap.Width()) * bitmap.Height() > kMaxCountedPixels) return;
  std::vector<const uint8_t*> rows;
  for (int y = 0; y < bitmap.Height(); ++y) rows.push_back(bitmap.GetScanLine(y));
  const std::optional<TColorCount> streamed = sink.Finish();
  TColorCount counted;
  if (bitmap.PixelFormat() == pf24RGB)
    counted = CountDominantColor24(rows, bitmap.Width());
  else if (bitmap.PixelFormat() == pf1g)
    counted = CountDominantColor1(rows, bitmap.Width());
  else
    return;
  if (!streamed || streamed->count != counted.count || !(streamed->color == counted.color))
    std::abort();
}

}  // namespace tw::fuzz
