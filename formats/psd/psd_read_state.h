// The working state of one PSD read: the stream, the header, the colour table and the flags
// that the resource handlers, the layer walk and the pixel decoding share.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "formats/psd/img_layer.h"
#include "formats/psd/psd_header.h"
#include "formats/psd/psd_input.h"
#include "imageio/bitmap.h"
#include "imageio/params.h"
#include "imageio/progress.h"

namespace tw {

// 256 reds, then 256 greens, then 256 blues.
using TPSDColorTable = std::array<uint8_t, 768>;

using TImgLayerList = std::vector<std::unique_ptr<TImgLayer>>;

struct TPSDReadState {
  TPSDReadState(TImgStream& stream, TIOParamsVals& parameters, TProgressRec& progressRec)
      : input(stream), params(parameters), progress(progressRec) {}

  TPSDInput input;
  TIOParamsVals& params;   // unowned
  TProgressRec& progress;  // unowned: the caller's record and abort flag
  TPSDHeader header;
  std::optional<TPSDColorTable> colorTable;
  int transparentIndex = -1;        // -1: none
  TImgLayerList* layers = nullptr;  // unowned; nullptr: no layer list
  bool loadLayers = false;
  TImgBitmap* bitmap = nullptr;  // unowned: where the merged image goes; nullptr: parameters only
  bool bitmapCleared = false;    // the merged image was emptied rather than decoded
  bool thumbnailLoaded = false;
  bool profileFound = false;
};

}  // namespace tw
