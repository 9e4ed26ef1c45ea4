// Fuzz target: the EXIF block of a JPEG APP1 marker (tags and the thumbnail).
#include "fuzz/reader_roads.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tw::fuzz::RunRoad(tw::fuzz::ExifRoad, {data, size});
  return 0;
}
