// A tiny JPEG made with libjpeg, for thumbnail fixtures.
#pragma once

#include <cstdint>
#include <vector>

namespace tw::test {

// A baseline JPEG of width x height pixels, every pixel (r, g, b).
std::vector<uint8_t> SolidJpeg(int width, int height, uint8_t r, uint8_t g, uint8_t b);

}  // namespace tw::test
