/*
 * Fills width × height interleaved r, g, b samples and passes them to EncodeJpeg as
 * three-component RGB input stored as YCbCr.
 */
#include "psd/jpeg_fixture.h"

#include "support/jpeg_encoder.h"

namespace tw::test {

std::vector<uint8_t> SolidJpeg(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> samples;
  samples.reserve(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  for (int i = 0; i < width * height; ++i) samples.insert(samples.end(), {r, g, b});
  return EncodeJpeg(width, height, 3, JCS_RGB, JCS_YCbCr, samples, 100);
}

}  // namespace tw::test
