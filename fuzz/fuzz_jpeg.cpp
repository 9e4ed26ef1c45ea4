// Fuzz target: the JPEG reader, parameters road then full-load road, on the same bytes.
#include "fuzz/reader_roads.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tw::fuzz::RunRoad(tw::fuzz::JpegRoads, {data, size});
  return 0;
}
