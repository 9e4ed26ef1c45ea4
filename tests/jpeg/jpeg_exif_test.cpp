// EXIF blocks of JPEG files: the resolution rule and the "R03" Adobe RGB rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>

#include "icc/img_icc.h"
#include "jpeg/jpeg_test_support.h"

namespace tw::test {
namespace {

using namespace std::string_literals;

// Options for a parameters-only read. Every test here uses it except the full decodes.
TJpegReadOptions ParamsOnly() {
  TJpegReadOptions options;
  options.ParamsOnly = true;
  return options;
}

// The fixture with its JFIF header set to 300 dots per inch.
TBytes WithJfif300(TBytes jpeg) {
  // A negative position means no APP0 (0xE0) segment was found. Otherwise the offset arithmetic
  // below takes the position to be the segment's FF byte.
  const long app0 = FindMarker(jpeg, 0xE0);
  if (app0 < 0) throw std::runtime_error("no JFIF header");
  // Skips the 2 marker bytes, the 2 length bytes, the 5 bytes of "JFIF\0" and the 2 version bytes,
  // landing on the density unit.
  const size_t unitAt = static_cast<size_t>(app0) + 4 + 5 + 2;
  // Unit 1 (dots per inch), then the X and Y densities as big-endian 16-bit words, each 0x012C,
  // which is 300.
  const uint8_t density[] = {1, 0x01, 0x2C, 0x01, 0x2C};
  // The five bytes are overwritten in place and the segment length is unchanged, so the rest of
  // the file keeps its layout.
  std::copy(std::begin(density), std::end(density), jpeg.begin() + static_cast<long>(unitAt));
  return jpeg;
}

// The first two fixtures have an aspect-ratio JFIF header, so their EXIF resolution is used; in
// the third, the rewritten JFIF density replaces it.
TEST(JpegExif, ResolutionRule) {
  struct TCase {
    const char* label;
    TBytes jpeg;
    int dpi;
  };
  // Worked value for the centimetre case: 28 per centimetre times 2.54 is 71.12, kept as 71.
  const TCase cases[] = {
      {"aspect-ratio JFIF, EXIF 72 per inch", JpegFixture("exif_r03_72dpi.jpg"), 72},
      {"aspect-ratio JFIF, EXIF 28 per centimetre", JpegFixture("exif_r98_28dpcm.jpg"), 71},
      {"JFIF 300 per inch wins over EXIF", WithJfif300(JpegFixture("exif_r03_72dpi.jpg")), 300},
  };
  for (const TCase& c : cases) {
    TJpegRead read;
    RunJpegRead(read, c.jpeg, ParamsOnly());
    // The trace is set after the read, so it labels only the expectations that follow.
    SCOPED_TRACE(c.label);
    EXPECT_FALSE(read.aborted);
    EXPECT_TRUE(read.params.EXIF_HasEXIFData());
    EXPECT_EQ(read.params.DpiX(), c.dpi);
    EXPECT_EQ(read.params.DpiY(), c.dpi);
    // The resolution written last is mirrored into the EXIF values.
    EXPECT_EQ(read.params.EXIF_XResolution(), c.dpi);
    EXPECT_EQ(read.params.EXIF_YResolution(), c.dpi);
  }
}

// With interop index R03 and no ICC_PROFILE chunk in the file, the reader supplies an Adobe RGB
// (1998) profile object of 560 raw bytes.
TEST(JpegExif, R03WithoutProfileGetsAdobeRGB) {
  TJpegRead read;
  RunJpegRead(read, JpegFixture("exif_r03_72dpi.jpg"), ParamsOnly());
  ASSERT_FALSE(read.aborted);
  EXPECT_EQ(read.params.EXIF_InteropIndex(), "R03");
  ASSERT_TRUE(read.params.HasInputICCProfileObject());
  EXPECT_EQ(read.params.InputICCProfile().Description(), "Adobe RGB (1998)");
  EXPECT_EQ(read.params.InputICCProfile().RawLength(), 560);
}

TEST(JpegExif, R03KeepsAnEmbeddedProfileEvenAnInvalidOne) {
  // The s suffix keeps the embedded zero byte. The chunk is "ICC_PROFILE", its terminator,
  // sequence 1, count 1 and a 20-byte payload that is not a valid profile.
  TBytes chunk = Text("ICC_PROFILE\0\x01\x01"s + "not really a profile");
  const TBytes jpeg = InsertAfterSoi(JpegFixture("exif_r03_72dpi.jpg"), {Segment(0xE2, chunk)});
  TJpegRead read;
  RunJpegRead(read, jpeg, ParamsOnly());
  ASSERT_FALSE(read.aborted);
  EXPECT_EQ(read.params.EXIF_InteropIndex(), "R03");
  ASSERT_TRUE(read.params.HasInputICCProfileObject());
  EXPECT_NE(read.params.InputICCProfile().Description(), "Adobe RGB (1998)");
  // The embedded 20 bytes are kept as given: the file's own chunk takes precedence over the R03
  // default even though it does not parse.
  EXPECT_EQ(read.params.InputICCProfile().RawLength(), 20);
}

TEST(JpegExif, R98GetsNoProfile) {
  TJpegRead read;
  RunJpegRead(read, JpegFixture("exif_r98_28dpcm.jpg"), ParamsOnly());
  ASSERT_FALSE(read.aborted);
  EXPECT_EQ(read.params.EXIF_InteropIndex(), "R98");
  EXPECT_FALSE(read.params.HasInputICCProfileObject());
}

// With Metadata off the EXIF block is skipped. There are no EXIF fields, the resolution comes from
// the aspect-ratio JFIF header (1), and with no index read there is no profile.
TEST(JpegExif, MetadataOptionOffSkipsExifButTheRuleStillRuns) {
  TJpegReadOptions options = ParamsOnly();
  options.Metadata = false;
  {
    TJpegRead read;
    RunJpegRead(read, JpegFixture("exif_r03_72dpi.jpg"), options);
    EXPECT_FALSE(read.aborted);
    EXPECT_FALSE(read.params.EXIF_HasEXIFData());
    EXPECT_EQ(read.params.DpiX(), 1);
    EXPECT_FALSE(read.params.HasInputICCProfileObject());
  }
  {
    // A caller (the TIFF reader) may have set the index from its own EXIF data.
    TJpegRead read;
    // The index is preset before the read. The Adobe RGB result shows the R03 rule acts on
    // whatever index the parameters hold, even with metadata reading off.
    read.params.SetEXIF_InteropIndex("R03");
    RunJpegRead(read, JpegFixture("ycc_64.jpg"), options);
    EXPECT_FALSE(read.aborted);
    ASSERT_TRUE(read.params.HasInputICCProfileObject());
    EXPECT_EQ(read.params.InputICCProfile().Description(), "Adobe RGB (1998)");
  }
}

// A full decode keeps the 71 derived from the centimetre EXIF resolution, and decodes all 16 rows.
TEST(JpegExif, FullDecodeOfAnExifFileKeepsTheParameters) {
  TJpegRead read;
  RunJpegRead(read, JpegFixture("exif_r98_28dpcm.jpg"));
  EXPECT_FALSE(read.aborted);
  EXPECT_EQ(read.rows, 16);
  EXPECT_EQ(read.params.DpiX(), 71);
  EXPECT_EQ(read.bitmap.Width(), 16);
}

}  // namespace
}  // namespace tw::test

namespace tw::test {
namespace {

// The orientation tag is reported either way, but pixels are turned only when
// JPEG_EnableAdjustOrientation is set.
TEST(JpegExif, OrientationIsAppliedOnlyWhenAsked) {
  const TPnm stored = PnmFixture("exif_orientation6.ppm");  // 32 x 16, as the file holds it
  TJpegRead plain;
  RunJpegRead(plain, JpegFixture("exif_orientation6.jpg"));
  ASSERT_FALSE(plain.aborted);
  EXPECT_EQ(plain.bitmap.Width(), 32);
  EXPECT_EQ(plain.params.EXIF_Orientation(), 6);

  TJpegRead upright;
  upright.params.SetJPEG_EnableAdjustOrientation(true);
  RunJpegRead(upright, JpegFixture("exif_orientation6.jpg"));
  ASSERT_FALSE(upright.aborted);
  // Orientation 6 swaps the axes: the stored 32 x 16 picture becomes 16 wide and 32 high, and the
  // reported orientation becomes 1.
  ASSERT_EQ(upright.bitmap.Width(), 16);
  ASSERT_EQ(upright.bitmap.Height(), 32);
  EXPECT_EQ(upright.params.Width(), 16);
  EXPECT_EQ(upright.params.Height(), 32);
  EXPECT_EQ(upright.params.EXIF_Orientation(), 1);
  // Turned clockwise: the stored picture's bottom-left corner is now at the top left.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 16; ++x) {
      // Output pixel (x, y) comes from stored row 15 - x, column y. For example, (0, 0) reads row
      // 15, column 0, and (15, 0) reads row 0, column 0.
      const size_t at = static_cast<size_t>((15 - x) * stored.width + y) * 3;
      // The PPM samples are handed to TRGB in reverse order, the third sample first.
      const TRGB expected{stored.samples[at + 2], stored.samples[at + 1], stored.samples[at]};
      ASSERT_EQ(PixelAt(upright.bitmap, x, y), expected) << x << "," << y;
    }
}

}  // namespace
}  // namespace tw::test
