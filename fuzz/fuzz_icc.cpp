// Fuzz target: loading an embedded ICC profile and taking its texts.
#include "fuzz/reader_roads.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tw::fuzz::RunRoad(tw::fuzz::IccRoad, {data, size});
  return 0;
}
