// Reads built TIFF bytes through the reader in parameters-only mode (test helper).
#pragma once

#include <cstdint>
#include <vector>

#include "formats/tiff/tiff_reader.h"
#include "imageio/img_stream.h"
#include "imageio/params.h"
#include "imageio/progress.h"

namespace tw::test {

struct TParamsRead {
  bool Aborted = false;
  int ImageCount = -1;
};

// Reads bytes (the TIFF data starting at skip) the way a file's parameters are read.
inline TParamsRead ReadTIFFParams(const std::vector<uint8_t>& bytes, TIOParamsVals* params,
                                  int64_t skip = 0) {
  TImgMemStream stream(bytes);
  stream.SetPosition(skip);
  bool aborting = false;
  TProgressRec progress(aborting);
  TTIFFReadOptions options;
  options.ParamsOnly = true;
  options.RelativeOffsets = true;
  options.IgnoreAlpha = true;
  TParamsRead result;
  ReadTIFFStream(nullptr, stream, result.ImageCount, params, progress, options);
  result.Aborted = aborting;
  return result;
}

}  // namespace tw::test
