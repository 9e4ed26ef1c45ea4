#include "formats/jpeg/jpeg_size_guard.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

TEST(JpegSizeGuard, BoundsPixelsByTheDataThatCouldEncodeThem) {
  struct TCase {
    uint64_t width, height, bytes;
    bool plausible;
  };
  const TCase cases[] = {
      {4096, 4096, 0, true},  // small enough to decode from anything
      {4097, 4096, 0, false},
      {4097, 4096, 32776, true},  // 16,781,312 pixels need 32,776 bytes
      {4097, 4096, 32775, false},
      {65500, 65500, 1000, false},  // the tiny hostile file
      {65500, 65500, 8379395, true},
      {65500, 65500, 8379394, false},
      {6000, 4000, 3'000'000, true},  // an ordinary photograph
  };
  for (const TCase& c : cases)
    EXPECT_EQ(JpegSizeIsPlausible(c.width, c.height, c.bytes), c.plausible)
        << c.width << "x" << c.height << " from " << c.bytes << " bytes";
}

}  // namespace
}  // namespace tw
