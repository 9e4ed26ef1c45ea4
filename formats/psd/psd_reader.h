// The PSD reader: header, colour mode data, image resources, the layer section and the merged
// image (version 1 files).
#pragma once

#include <memory>
#include <vector>

#include "formats/psd/img_layer.h"
#include "imageio/bitmap.h"
#include "imageio/img_stream.h"
#include "imageio/params.h"
#include "imageio/progress.h"

namespace tw {

// bitmap null: parameters only. layers null: no layer list. Failures set the abort flag.
void ReadPSDStream(TImgStream& stream, TImgBitmap* bitmap, TIOParamsVals& params,
                   std::vector<std::unique_ptr<TImgLayer>>* layers, bool loadLayers,
                   TProgressRec& progress);

// The header test of format detection; the stream position is restored.
bool TryPSDStream(TImgStream& stream);

}  // namespace tw
