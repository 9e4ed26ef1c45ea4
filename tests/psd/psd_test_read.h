// Runs the PSD reader over bytes in memory and keeps everything it produced.
#pragma once

#include <memory>
#include <vector>

#include "formats/psd/psd_reader.h"
#include "imageio/bitmap.h"
#include "imageio/params.h"
#include "psd/psd_builder.h"

namespace tw::test {

struct TPSDReadOptions {
  bool bitmap = true;     // false: parameters only
  bool layerList = true;  // the load road passes a list
  bool loadLayers = false;
  bool native = false;  // keep the decoded pixel format
  bool getThumbnail = false;
  TImgLocation location = locMemory;
  int prefill = -1;  // 0..255: the bitmap starts as a 3 x 3 24-bit picture of this byte
  std::vector<int>* progress = nullptr;  // receives every reported percentage
};

struct TPSDReadResult {
  std::unique_ptr<TIOParamsVals> params = std::make_unique<TIOParamsVals>();
  std::unique_ptr<TImgBitmap> bitmap;
  std::vector<std::unique_ptr<TImgLayer>> layers;
  bool aborted = false;
  TFailureStatus failure;  // why the read gave up
  int64_t endPosition = 0;
};

TPSDReadResult ReadPSD(const TBytes& file, const TPSDReadOptions& options = {});

// Pixel (b, g, r) of a 24-bit bitmap.
TRGB Pixel24(const TImgBitmap& bitmap, int x, int y);

}  // namespace tw::test
