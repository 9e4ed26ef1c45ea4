// The data must justify the picture: the bytes strips and tiles cover are counted once, cut to
// the file, and each compression may expand them only as far as its coding can.
#include "formats/tiff/assembly/data_justification.h"

#include <gtest/gtest.h>

#include "support/hostile_tiff.h"
#include "support/tiff_builder.h"
#include "tiff/pix_read_helper.h"

namespace tw::test {
namespace {

struct TCoverCase {
  const char* name;
  std::vector<uint32_t> offsets;
  std::vector<uint32_t> counts;
  uint64_t covered;
};

TEST(TiffDataJustification, CoveredBytesCountEachByteOnceAndOnlyBytesThatExist) {
  const std::vector<uint8_t> file(1000, 0);
  const TCoverCase cases[] = {
      {"disjoint", {100, 300}, {50, 60}, 110},
      {"the same range twice", {100, 100, 100}, {50, 50, 50}, 50},
      {"overlapping", {100, 120}, {50, 50}, 70},
      {"nested", {100, 110}, {200, 10}, 200},
      {"out of order", {500, 100, 120}, {10, 50, 50}, 80},
      {"cut at the end of the file", {950}, {500}, 50},
      {"past the end of the file", {1000, 5000}, {10, 10}, 0},
      {"count 0 reads to the end", {900}, {0}, 100},
      {"missing count reads to the end", {100, 900}, {50}, 150},
  };
  for (const TCoverCase& c : cases) {
    SCOPED_TRACE(c.name);
    TImgMemStream stream(file);
    TIFFDirectory directory{true, &stream, {}, 0};
    TTIFFVars vars;
    vars.Compression = 8;
    vars.ImageWidth = 10;
    vars.ImageHeight = 10;
    vars.StripOffsets = c.offsets;
    vars.StripByteCounts = c.counts;
    EXPECT_EQ(TIFFCoveredBytes(directory, vars), c.covered);
    // Tiles count the same way.
    TTIFFVars tiled = vars;
    tiled.TileWidth = tiled.TileLength = 16;
    tiled.TileOffsets = c.offsets;
    tiled.TileByteCounts = c.counts;
    tiled.StripOffsets.clear();
    EXPECT_EQ(TIFFCoveredBytes(directory, tiled), c.covered);
  }
}

struct TBoundCase {
  const char* name;
  uint16_t compression;
  int width;
  int height;
  int bits;
  int samples;
  uint64_t leastBytes;  // the fewest covered bytes that justify the picture
};

TEST(TiffDataJustification, EachCompressionExpandsAtMostAsFarAsItsCodingCan) {
  const TBoundCase cases[] = {
      // Uncompressed: every stored byte.
      {"uncompressed RGB", 1, 100, 10, 8, 3, 3000},
      {"uncompressed 1-bit rows padded to bytes", 1, 9, 4, 1, 1, 8},
      // PackBits: 128 bytes from every 2.
      {"PackBits", 32773, 1000, 64, 8, 1, 1000},
      // Deflate: 1032 to 1.
      {"Deflate", 8, 1032, 30, 8, 1, 30},
      {"Deflate (other code)", 32946, 1032, 30, 8, 1, 30},
      // LZW: 8 codes of 9 bits in 9 bytes decode to at most 1 + 2 + ... + 8 = 36 bytes.
      {"LZW, few codes", 5, 36, 1, 8, 1, 9},
      // 4097 codes in 4610 bytes: 4096 * 4097 / 2 for the first 4096, 4096 for the next.
      {"LZW, a full table", 5, 2048, 4099, 8, 1, 4610},
      // Fax: two-dimensional rows take a bit each, whatever their width.
      {"T.6", 4, 100000, 80, 1, 1, 10},
      // One-dimensional rows: a bit per 256 pixels; modified Huffman rows start on bytes.
      {"T.4, one-dimensional", 3, 2560, 80, 1, 1, 100},
      {"modified Huffman", 2, 2048, 80, 1, 1, 80},
      {"modified Huffman, wide rows", 2, 4096, 10, 1, 1, 20},
      // JPEG: a bit per 8 x 8 block of the least sampled component, 32 x 32 pixels.
      {"JPEG", 7, 8192, 1024, 8, 3, 1024},
  };
  for (const TBoundCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTIFFVars vars;
    vars.Compression = c.compression;
    vars.ImageWidth = c.width;
    vars.ImageHeight = c.height;
    vars.BitsPerSample = c.bits;
    vars.SamplesPerPixel = c.samples;
    vars.RowsPerStrip = c.height;
    EXPECT_TRUE(TIFFBytesJustifyPicture(vars, c.leastBytes));
    EXPECT_FALSE(TIFFBytesJustifyPicture(vars, c.leastBytes - 1));
  }
}

TEST(TiffDataJustification, ClaimsBeyondAnyProductStayRefused) {
  TTIFFVars vars;
  vars.ImageWidth = INT32_MAX;
  vars.ImageHeight = INT32_MAX;
  vars.BitsPerSample = 65535;
  vars.SamplesPerPixel = 65535;
  for (const uint16_t compression : {1, 5, 7, 8, 32773})
    EXPECT_FALSE(TIFFBytesJustifyPicture(vars, uint64_t{1} << 40)) << compression;
}

// A 256 x 256 RGB picture in 64 x 64 tiles of one colour, every tile a Deflate stream of its own
// or all of them the same stream.
std::vector<uint8_t> TiledDeflate(bool shareOneStream) {
  const std::vector<uint8_t> tile = DeflateBytes(std::vector<uint8_t>(64 * 64 * 3, 9));
  TTiffIfd ifd;
  ifd.Long(256, 256).Long(257, 256).Add(258, 3, {8, 8, 8}).Short(259, 8).Short(262, 2);
  ifd.Short(277, 3).Long(322, 64).Long(323, 64);
  if (shareOneStream) {
    // The stream is written after everything else; the tables' size does not depend on the
    // offset they hold, so a first build tells where it lies.
    TTiffIfd shared = ifd;
    shared.Add(324, 4, std::vector<uint32_t>(16, 0)).Add(325, 4, std::vector<uint32_t>(16, 0));
    const auto streamAt = static_cast<uint32_t>(TTiffBuilder().Add(shared).Build().size());
    TTiffIfd pointing = ifd;
    pointing.Add(324, 4, std::vector<uint32_t>(16, streamAt));
    pointing.Add(325, 4, std::vector<uint32_t>(16, static_cast<uint32_t>(tile.size())));
    std::vector<uint8_t> file = TTiffBuilder().Add(pointing).Build();
    file.insert(file.end(), tile.begin(), tile.end());
    return file;
  }
  ifd.Tiles(std::vector<std::vector<uint8_t>>(16, tile));
  return TTiffBuilder().Add(ifd).Build();
}

TEST(TiffDataJustification, TilesSharingOneStreamCountItOnce) {
  // Sixteen copies of a tile's stream justify the picture; one stream shared by the sixteen
  // tiles holds a sixteenth of the bytes and cannot (192 KiB from a few dozen bytes).
  const TPixRead own = ReadPixBytes(TiledDeflate(false));
  EXPECT_FALSE(own.Aborted);
  EXPECT_EQ(own.Rgb(), std::vector<uint8_t>(256 * 256 * 3, 9));

  const TPixRead shared = ReadPixBytes(TiledDeflate(true));
  EXPECT_TRUE(shared.Aborted);
  EXPECT_EQ(shared.Bitmap->Width(), 0);
  EXPECT_EQ(shared.Params->Width(), 256);
  EXPECT_EQ(shared.Params->Height(), 256);
}

}  // namespace
}  // namespace tw::test
