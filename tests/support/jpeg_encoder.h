// Test helper: encodes interleaved samples with libjpeg into a JPEG file in memory, including
// colour spaces the command-line tools do not offer (CMYK, YCCK, two-component "unknown").
#pragma once

#include <cstdint>
#include <vector>

#include "formats/jpeg/jpeg_lib.h"

namespace tw::test {

// Encodes width x height pixels of `components` interleaved samples given in inputSpace,
// stored in the file as jpegSpace; baseline, at the given quality.
std::vector<uint8_t> EncodeJpeg(int width, int height, int components, J_COLOR_SPACE inputSpace,
                                J_COLOR_SPACE jpegSpace, const std::vector<uint8_t>& samples,
                                int quality = 95);

// The same as a progressive JPEG stored as YCbCr (or grey for one component): with libjpeg's
// usual scan script when scans is empty, else with the given one.
std::vector<uint8_t> EncodeProgressiveJpeg(int width, int height, int components,
                                           J_COLOR_SPACE inputSpace,
                                           const std::vector<uint8_t>& samples,
                                           const std::vector<jpeg_scan_info>& scans = {},
                                           int quality = 90);

}  // namespace tw::test
