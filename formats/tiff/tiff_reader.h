// The TIFF reader: header, directory chain, tags into the parameters record and, unless only
// the parameters are wanted, the pixels of one image.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "imageio/bitmap.h"
#include "imageio/img_stream.h"
#include "imageio/mask.h"
#include "imageio/params.h"
#include "imageio/progress.h"
#include "imageio/row_sink.h"

namespace tw {

struct TTIFFReadOptions {
  bool ParamsOnly = false;          // read tags only
  bool RelativeOffsets = true;      // offsets count from the stream position at entry
  bool IgnoreAlpha = false;         // do not collect alpha samples
  bool IsThumbnail = false;         // an embedded thumbnail: size limit and black fill
  bool IsExifBlock = false;         // the data is a JPEG EXIF block
  const uint8_t* Header = nullptr;  // 8 header bytes already read, or nullptr
  // When set, the rows of an image of chunky strips go to the sink instead of the bitmap
  // (unless the sink refuses the image or the image is to be turned after decoding).
  TRowSink* RowSink = nullptr;
};

// bitmap and params may be null (then only the images are counted). alphaChannel, when
// given, receives the transparency mask (created when the image carries alpha samples).
void ReadTIFFStream(TImgBitmap* bitmap, TImgStream& stream, int& imageCount, TIOParamsVals* params,
                    TProgressRec& progress, const TTIFFReadOptions& options,
                    std::unique_ptr<TImgMask>* alphaChannel = nullptr);

}  // namespace tw
