// Damaged pictures of every compression and layout: each read ends in a picture or in the
// abort flag (Deflate data may raise its own error), never in a read or write outside a buffer.
// Meant to run under the address sanitizer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/tiff/decompress/deflate_decoder.h"
#include "pix_read_helper.h"

namespace tw::test {
namespace {

class PixDamageTest : public ::testing::TestWithParam<const char*> {};

TEST_P(PixDamageTest, DamagedDataNeverEscapesItsBuffers) {
  const std::vector<uint8_t> file = ReadPixFile(PixFixturePath(GetParam()));
  ASSERT_GT(file.size(), 64u);
  int reads = 0;
  // Regions of the file flipped in turn, then the file cut short at several lengths.
  for (size_t start = 8; start + 16 < file.size(); start += 53) {
    std::vector<uint8_t> damaged = file;
    for (size_t i = start; i < start + 16; ++i) damaged[i] ^= 0xA5;
    try {
      const TPixRead read = ReadPixBytes(damaged);
      if (!read.Aborted) {
        EXPECT_GT(read.Bitmap->Width(), 0);
      }
      EXPECT_TRUE(!read.Aborted || read.Failure.Failed())
          << "flipped at " << start << ": every refusal names its reason";
    } catch (const ETIFFDeflateError&) {
    }
    ++reads;
  }
  for (size_t length = file.size() / 5; length < file.size(); length += file.size() / 5) {
    try {
      const TPixRead read = ReadPixBytes(
          std::vector<uint8_t>(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length)));
      EXPECT_TRUE(!read.Aborted || read.Failure.Failed())
          << "cut at " << length << ": every refusal names its reason";
    } catch (const ETIFFDeflateError&) {
    }
    ++reads;
  }
  EXPECT_GT(reads, 4);
}

INSTANTIATE_TEST_SUITE_P(AllCodings, PixDamageTest,
                         ::testing::Values("pix_rgb_none.tif", "pix_rgb_lzw_pred.tif",
                                           "pix_rgb_zip_pred.tif", "pix_rgb_packbits.tif",
                                           "pix_rgb_planar_lzw_pred.tif", "pix_rgb_tiles_lzw.tif",
                                           "pix_gray4.tif", "pix_bw_g4.tif", "pix_bw_g3_2d.tif",
                                           "pix_pal8_packbits.tif", "pix_rgb16_be.tif",
                                           "jpeg_rgb_ycbcr.tif", "jpeg_rgb_tiles.tif"));

}  // namespace
}  // namespace tw::test
