// JPEG data inside TIFF: new-style strips and tiles keep the TIFF's own parameters, old-style
// strips share the header and the first strip's table segment, single streams (EXIF
// thumbnails) are found by walking their markers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "formats/exif/exif_block.h"
#include "formats/tiff/jpeg/old_jpeg.h"
#include "pix_read_helper.h"
#include "tags_read_helper.h"
#include "tests/support/tiff_builder.h"

namespace tw::test {
namespace {

using TBytes = std::vector<uint8_t>;

// A size mismatch returns 256, above any per-byte gap (at most 255), so every "<= 2" check fails.
// The bytes are promoted to int before subtracting, so a[i] - b[i] never wraps around.
int MaxDifference(const TBytes& a, const TBytes& b) {
  if (a.size() != b.size()) return 256;
  int most = 0;
  for (size_t i = 0; i < a.size(); ++i) most = std::max(most, std::abs(a[i] - b[i]));
  return most;
}

// Puts a standalone bitmap into a TPixRead, so the thumbnail gets the same Rgb() conversion as a
// full file read.
TBytes BitmapRgb(const TImgBitmap& bitmap) {
  TPixRead view;
  view.Bitmap->Assign(bitmap);
  return view.Rgb();
}

TEST(JpegTiff, NewStyleStripsLeaveTheTiffParametersInPlace) {
  for (const char* name : {"jpeg_rgb_ycbcr.tif", "jpeg_rgb_rgb.tif", "jpeg_rgb_tiles.tif"}) {
    const TBytes file = ReadPixFile(PixFixturePath(name));
    TIOParamsVals expected;
    // The expected values come from the file's own TIFF tags. Decoding the JPEG data therefore
    // must not replace the original width, resolution or bits per sample with values from the
    // embedded streams.
    ReadTIFFParams(file, &expected);
    const TPixRead read = ReadPixBytes(file);
    ASSERT_FALSE(read.Aborted) << name;
    EXPECT_EQ(read.Params->Width(), 37) << name;
    EXPECT_EQ(read.Params->Height(), 23) << name;
    EXPECT_EQ(read.Params->OriginalWidth(), expected.OriginalWidth()) << name;
    EXPECT_EQ(read.Params->DpiX(), expected.DpiX()) << name;
    EXPECT_EQ(read.Params->DpiY(), expected.DpiY()) << name;
    EXPECT_EQ(read.Params->ImageCount(), 1) << name;
    EXPECT_EQ(read.Params->BitsPerSample(), expected.BitsPerSample()) << name;
  }
}

// An old-style image of two strips: the interchange format holds the header up to the frame,
// strip 0 the Huffman table segment and its scan, strip 1 only its scan.
TTiffIfd OldStyleStrips() {
  TTiffIfd ifd;
  // The tags give width and height 16, three 8-bit samples, compression 6 (old-style JPEG) and
  // photometric 6 (YCbCr). Rows-per-strip 8 then splits the image into exactly two strips.
  ifd.Long(256, 16).Long(257, 16).Add(258, 3, {8, 8, 8}).Short(259, 6).Short(262, 6);
  ifd.Short(277, 3).Long(278, 8);
  ifd.Strips({ReadPixFile(PixFixturePath("jpeg_old_strip0.bin")),
              ReadPixFile(PixFixturePath("jpeg_old_strip1.bin"))});
  // Tag 513 points at the interchange-format block, and tag 514 holds its length.
  ifd.Block(513, ReadPixFile(PixFixturePath("jpeg_old_jif.bin")), 514);
  return ifd;
}

TEST(JpegTiff, OldStyleStripsShareHeaderAndFirstTableSegment) {
  const TPixRead read = ReadPixBytes(TTiffBuilder().Add(OldStyleStrips()).Build());
  ASSERT_FALSE(read.Aborted);
  ASSERT_EQ(read.Bitmap->Width(), 16);
  ASSERT_EQ(read.Bitmap->Height(), 16);
  // The check allows each byte to differ from the reference RGB by up to 2 rather than requiring
  // an exact match.
  EXPECT_LE(MaxDifference(read.Rgb(), ReadPixFile(PixFixturePath("jpeg_old.rgb"))), 2);
}

TEST(JpegTiff, LosslessOldStyleIsNotDecoded) {
  TTiffIfd ifd = OldStyleStrips();
  // Tag 512 with value 14 asks for the lossless process. The read must not abort, and the output
  // buffer stays all zeros.
  ifd.Short(512, 14);
  const TPixRead read = ReadPixBytes(TTiffBuilder().Add(ifd).Build());
  EXPECT_FALSE(read.Aborted);
  EXPECT_EQ(read.Rgb(), TBytes(16 * 16 * 3, 0));
}

TEST(JpegTiff, ExifThumbnailIsFoundByItsMarkers) {
  TTiffIfd ifd0;
  // IFD0 carries only orientation (274) and make (271). The thumbnail lives in IFD1 as a
  // compression-6 block with no strip tags, so its size must come from walking the markers.
  ifd0.Short(274, 1).Ascii(271, "Maker");
  TTiffIfd ifd1;
  ifd1.Short(259, 6).Block(513, ReadPixFile(PixFixturePath("jpeg_thumb.jpg")), 514);
  const TBytes tiff = TTiffBuilder().Add(ifd0).Add(ifd1).Build();
  // ReadExifBlock expects the APP1 payload, which starts with "Exif" and two zero bytes before the
  // TIFF header.
  const TBytes payload = Prepend({'E', 'x', 'i', 'f', 0, 0}, tiff);
  TIOParamsVals params;
  ASSERT_TRUE(ReadExifBlock(payload.data(), payload.size(), params));
  ASSERT_NE(params.EXIF_Bitmap(), nullptr);
  ASSERT_EQ(params.EXIF_Bitmap()->Width(), 24);
  ASSERT_EQ(params.EXIF_Bitmap()->Height(), 16);
  EXPECT_LE(MaxDifference(BitmapRgb(*params.EXIF_Bitmap()),
                          ReadPixFile(PixFixturePath("jpeg_thumb.rgb"))),
            2);
}

TEST(JpegTiff, MarkerWalkMeasuresTheStream) {
  struct TCase {
    const char* what;
    TBytes bytes;
    int64_t expected;
  };
  const TBytes soi = {0xFF, 0xD8};
  // Each expected length runs through FF D9 when there is one. In the first case, FF D8 takes 2
  // bytes and FF E0 takes 2, and its length of 6 skips bytes 4..9, including the FF D9 inside
  // them. The real end marker then ends at 12, and the trailing 0x77 is not counted.
  const std::vector<TCase> cases = {
      {"segments are skipped whole, even with FF D9 inside",
       {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x06, 0xFF, 0xD9, 0x00, 0x00, 0xFF, 0xD9, 0x77},
       12},
      {"scan data: stuffed zeros and restart markers pass",
       {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02, 0x12, 0xFF, 0x00, 0xFF, 0xD0, 0x34, 0xFF, 0xD9, 0x55},
       14},
      {"fill bytes before the end marker", {0xFF, 0xD8, 0x01, 0xFF, 0xFF, 0xFF, 0xD9, 0x00}, 7},
      {"no end marker: up to the end of the stream", {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x04, 0x01}, 7},
      {"a segment length past the end", {0xFF, 0xD8, 0xFF, 0xC4, 0xFF, 0xFF, 0x01}, 7},
  };
  for (const TCase& c : cases) {
    TBytes withPrefix = {9, 9, 9};
    withPrefix.insert(withPrefix.end(), c.bytes.begin(), c.bytes.end());
    TImgMemStream stream(withPrefix);
    stream.SetPosition(3);
    EXPECT_EQ(MeasureJpegStream(stream), c.expected) << c.what;
    EXPECT_EQ(stream.Position(), 3) << c.what;
  }
}

}  // namespace
}  // namespace tw::test
