// Test helper: encodes pixels with libjpeg in colour spaces the command-line tools do not
// offer (two-component "unknown" data, YCCK).
#pragma once

#include "formats/jpeg/jpeg_lib.h"
#include "jpeg/jpeg_test_support.h"

namespace tw::test {

// Encodes width x height pixels of `components` interleaved samples given in inputSpace,
// stored in the file as jpegSpace. Quality 95, baseline.
TBytes EncodeJpeg(int width, int height, int components, J_COLOR_SPACE inputSpace,
                  J_COLOR_SPACE jpegSpace, const TBytes& samples);

}  // namespace tw::test
