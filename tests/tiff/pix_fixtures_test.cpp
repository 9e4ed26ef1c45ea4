// Pictures written by libtiff in every compression and layout, decoded pixel for pixel as an
// independent decoder (Pillow on libtiff) reads them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "pix_read_helper.h"

namespace tw::test {
namespace {

// One parameter pairs a fixture's base name with the largest difference allowed per channel, which
// is 0 for an exact match.
struct TFixtureCase {
  const char* name;
  int tolerance;  // JPEG data may decode a level or two apart through another IDCT path
};

// gtest calls this to print the parameter, so failing cases are named by their fixture rather than
// by raw bytes.
void PrintTo(const TFixtureCase& c, std::ostream* os) {
  *os << c.name;
}

class PixFixtureTest : public ::testing::TestWithParam<TFixtureCase> {};

// name.rgb holds the independent decoder's result as packed 8-bit RGB, 37 x 23 pixels. name.tif is
// decoded here and compared with it.
TEST_P(PixFixtureTest, DecodesLikeAnIndependentDecoder) {
  const std::string name = GetParam().name;
  const std::vector<uint8_t> expected = ReadPixFile(PixFixturePath(name + ".rgb"));
  ASSERT_EQ(expected.size(), 37u * 23u * 3u);

  const TPixRead read = ReadPixFixture(name + ".tif");
  ASSERT_FALSE(read.Aborted);
  ASSERT_EQ(read.Bitmap->Width(), 37);
  ASSERT_EQ(read.Bitmap->Height(), 23);
  const std::vector<uint8_t> actual = read.Rgb();
  ASSERT_EQ(actual.size(), expected.size());

  // All channel values outside the tolerance are counted, and the index of the first one is kept
  // for the message.
  int mismatches = 0;
  size_t first = 0;
  for (size_t i = 0; i < actual.size(); ++i) {
    // Both bytes are promoted to int before subtracting, so the difference can be negative and
    // std::abs applies. Example: 253 against 255 gives 2, which passes only with tolerance 2.
    if (std::abs(actual[i] - expected[i]) > GetParam().tolerance) {
      if (mismatches++ == 0) first = i;
    }
  }
  // The flat index i maps to x = i/3 % 37, y = i/3/37 and channel i % 3. Example: i = 115 gives
  // pixel 38, so x 1, y 1, channel 1.
  EXPECT_EQ(mismatches, 0) << "first at pixel " << first / 3 % 37 << "," << first / 3 / 37
                           << " channel " << first % 3 << ": " << int(actual[first]) << " vs "
                           << int(expected[first]);
}

// The 16-bit fixtures allow a difference of 1 and the JPEG fixtures a difference of 2; all others
// must match exactly.
INSTANTIATE_TEST_SUITE_P(
    AllLayouts, PixFixtureTest,
    ::testing::Values(TFixtureCase{"pix_rgb_none", 0}, TFixtureCase{"pix_rgb_none_r5", 0},
                      TFixtureCase{"pix_rgb_lzw", 0}, TFixtureCase{"pix_rgb_lzw_pred", 0},
                      TFixtureCase{"pix_rgb_lzw_pred_be", 0}, TFixtureCase{"pix_rgb_lzw_fill2", 0},
                      TFixtureCase{"pix_rgb_zip", 0}, TFixtureCase{"pix_rgb_zip_pred", 0},
                      TFixtureCase{"pix_rgb_zip32946_pred", 0}, TFixtureCase{"pix_rgb_packbits", 0},
                      TFixtureCase{"pix_rgb_planar_lzw_pred", 0},
                      TFixtureCase{"pix_rgb_planar_none", 0}, TFixtureCase{"pix_rgb_tiles_lzw", 0},
                      TFixtureCase{"pix_rgb_tiles_zip_pred", 0},
                      TFixtureCase{"pix_rgb_tiles_none", 0}, TFixtureCase{"pix_rgb16_lzw_pred", 1},
                      TFixtureCase{"pix_rgb16_be", 1}, TFixtureCase{"pix_rgba_lzw", 0},
                      TFixtureCase{"pix_gray_lzw_pred", 0}, TFixtureCase{"pix_gray_minwhite", 0},
                      TFixtureCase{"pix_gray4", 0}, TFixtureCase{"pix_gray2_packbits", 0},
                      TFixtureCase{"pix_gray16_zip_pred", 0}, TFixtureCase{"pix_pal8_packbits", 0},
                      TFixtureCase{"pix_bw_g4", 0}, TFixtureCase{"pix_bw_tiles_g4", 0},
                      TFixtureCase{"pix_bw_g3", 0}, TFixtureCase{"pix_bw_g3_2d", 0},
                      TFixtureCase{"pix_bw_g4_fill2", 0}, TFixtureCase{"pix_bw_packbits", 0},
                      TFixtureCase{"pix_bw_lzw", 0}, TFixtureCase{"pix_bw_minwhite", 0},
                      TFixtureCase{"pix_bw_minwhite_g4", 0}, TFixtureCase{"jpeg_rgb_ycbcr", 2},
                      TFixtureCase{"jpeg_rgb_rgb", 2}, TFixtureCase{"jpeg_rgb_tiles", 2}));

}  // namespace
}  // namespace tw::test
