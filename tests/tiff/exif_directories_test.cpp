// EXIF, GPS and Interoperability directories of TIFF files, and JPEG EXIF blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/exif/exif_block.h"
#include "formats/tiff/tiff_reader.h"
#include "tests/support/tiff_builder.h"
#include "tests/tiff/tags_read_helper.h"

namespace tw {
namespace {

using test::ReadTIFFParams;
using test::TTiffBuilder;
using test::TTiffIfd;

TTiffIfd Image(uint32_t width = 4, uint32_t height = 3) {
  TTiffIfd ifd;
  ifd.Short(256, width).Short(257, height);
  return ifd;
}

// Interop directory with a 3-character index and a 4-byte version stored as type 7.
TTiffIfd InteropR98() {
  TTiffIfd interop;
  interop.Ascii(1, "R98").Raw(2, 7, 4, {'0', '1', '0', '0'});
  return interop;
}

// Expected values come from these entries: 1/250 = 0.004, 28/10 = 2.8, two ISO SHORTs, and only
// tag 40962 (4000) of the pair, so the other size reads 0.
TTiffIfd ExifDirectory() {
  TTiffIfd exif;
  exif.Rational(33434, {{1, 250}})
      .Rational(33437, {{28, 10}})
      .Add(34855, 3, {200, 400})
      .Short(37385, 16)
      .Short(40961, 1)
      .Long(40962, 4000)
      .Raw(36864, 7, 4, {'0', '2', '3', '0'})
      .Ascii(36867, "2021:05:06 07:08:09")
      .SubIfd(40965, InteropR98());
  return exif;
}

class ExifTiffTest : public ::testing::TestWithParam<bool> {};

TEST_P(ExifTiffTest, InteroperabilityIndexAndExifValues) {
  TTiffIfd ifd = Image();
  ifd.SubIfd(34665, ExifDirectory());
  TIOParamsVals params;
  // Built in the suite's byte order; tag 34665 links the image directory to the EXIF directory.
  const auto result = ReadTIFFParams(TTiffBuilder(GetParam()).Add(ifd).Build(), &params);
  EXPECT_FALSE(result.Aborted);
  EXPECT_TRUE(params.EXIF_HasEXIFData());
  EXPECT_EQ(params.EXIF_InteropIndex(), "R98");
  EXPECT_EQ(params.EXIF_InteropVersion(), "0100");
  EXPECT_DOUBLE_EQ(params.EXIF_ExposureTime(), 0.004);
  EXPECT_DOUBLE_EQ(params.EXIF_FNumber(), 2.8);
  EXPECT_EQ(params.EXIF_ISOSpeedRatings()[0], 200);
  EXPECT_EQ(params.EXIF_ISOSpeedRatings()[1], 400);
  EXPECT_EQ(params.EXIF_Flash(), 16);
  EXPECT_EQ(params.EXIF_ColorSpace(), 1);
  EXPECT_EQ(params.EXIF_ExifImageWidth(), 4000);
  // Tag 40963 is absent, so the height keeps its default of 0.
  EXPECT_EQ(params.EXIF_ExifImageHeight(), 0);
  EXPECT_EQ(params.EXIF_ExifVersion(), "0230");
  EXPECT_EQ(params.EXIF_DateTimeOriginal(), "2021:05:06 07:08:09");
  // Defaults of absent EXIF values.
  EXPECT_DOUBLE_EQ(params.EXIF_BrightnessValue(), -1000);
  EXPECT_DOUBLE_EQ(params.EXIF_CompressedBitsPerPixel(), 0);
  EXPECT_EQ(params.EXIF_MeteringMode(), -1);
}

TEST_P(ExifTiffTest, WithoutExifPointerNothingIsSought) {
  // EXIF tags in the image directory of a TIFF file are not EXIF values.
  TTiffIfd ifd = Image();
  // An EXIF tag in the image directory is not read as EXIF data, so exposure keeps its default of
  // -1.
  ifd.Rational(33434, {{1, 250}});
  TIOParamsVals params;
  ReadTIFFParams(TTiffBuilder(GetParam()).Add(ifd).Build(), &params);
  EXPECT_FALSE(params.EXIF_HasEXIFData());
  EXPECT_EQ(params.EXIF_InteropIndex(), "");
  EXPECT_DOUBLE_EQ(params.EXIF_ExposureTime(), -1);
}

TEST_P(ExifTiffTest, GPSValues) {
  TTiffIfd gps;
  gps.Raw(0, 1, 4, {2, 2, 0, 0})
      .Ascii(1, "N")
      .Rational(2, {{52, 1}, {30, 1}, {1234, 100}})
      .Ascii(3, "E")
      .Ascii(18, "WGS-84")
      .Rational(6, {{1005, 10}});
  TTiffIfd ifd = Image();
  ifd.SubIfd(34853, gps);
  TIOParamsVals params;
  ReadTIFFParams(TTiffBuilder(GetParam()).Add(ifd).Build(), &params);
  EXPECT_EQ(params.EXIF_GPSVersionID(), "2.2");
  EXPECT_EQ(params.EXIF_GPSLatitudeRef(), "N");
  EXPECT_EQ(params.EXIF_GPSLongitudeRef(), "E");
  EXPECT_DOUBLE_EQ(params.EXIF_GPSLatitude()[0], 52);
  EXPECT_DOUBLE_EQ(params.EXIF_GPSLatitude()[1], 30);
  // The seconds value 1234/100 reads as 12.34.
  EXPECT_DOUBLE_EQ(params.EXIF_GPSLatitude()[2], 12.34);
  // Tag 4 is absent, so the longitude stays 0.
  EXPECT_DOUBLE_EQ(params.EXIF_GPSLongitude()[0], 0);
  EXPECT_EQ(params.EXIF_GPSMapDatum(), "WGS-84");
  // 1005/10 gives 100.5. Tag 5 is absent, so the reference reads "0".
  EXPECT_DOUBLE_EQ(params.EXIF_GPSAltitude(), 100.5);
  EXPECT_EQ(params.EXIF_GPSAltitudeRef(), "0");
}

TEST_P(ExifTiffTest, GPSVersionOfFourNumbers) {
  TTiffIfd gps;
  // A single BYTE 1 in tag 5 gives the reference "1".
  gps.Raw(0, 1, 4, {2, 3, 1, 5}).Raw(5, 1, 1, {1});
  TTiffIfd ifd = Image();
  ifd.SubIfd(34853, gps);
  TIOParamsVals params;
  ReadTIFFParams(TTiffBuilder(GetParam()).Add(ifd).Build(), &params);
  EXPECT_EQ(params.EXIF_GPSVersionID(), "2.3.1.5");
  EXPECT_EQ(params.EXIF_GPSAltitudeRef(), "1");
}

TEST_P(ExifTiffTest, UserCommentCodes) {
  struct TCase {
    std::vector<uint8_t> bytes;
    std::string code;
    std::u16string comment;
  };
  // The first 8 bytes are the code and the rest the comment. A value under 9 bytes, even one
  // marked ASCII, gives code "UNICODE\0" with an empty comment.
  const std::string unicode("UNICODE\0", 8);
  const TCase cases[] = {
      {{'A', 'S', 'C', 'I', 'I', 0, 0, 0, 'h', 'e', 'y'}, std::string("ASCII\0\0\0", 8), u"hey"},
      {{'U', 'N', 'I', 'C', 'O', 'D', 'E', 0, 'h', 0, 'i', 0}, unicode, u"hi"},
      {{'A', 'S', 'C', 'I', 'I', 0, 0, 0}, unicode, u""},  // shorter than 9 bytes
  };
  for (const auto& c : cases) {
    TTiffIfd exif;
    exif.Raw(37510, 7, static_cast<uint32_t>(c.bytes.size()), c.bytes);
    TTiffIfd ifd = Image();
    ifd.SubIfd(34665, exif);
    TIOParamsVals params;
    ReadTIFFParams(TTiffBuilder(GetParam()).Add(ifd).Build(), &params);
    EXPECT_EQ(params.EXIF_UserCommentCode(), c.code);
    EXPECT_EQ(params.EXIF_UserComment(), c.comment);
  }
}

TEST_P(ExifTiffTest, MakerNoteKeepsItsOriginAndByteOrder) {
  TTiffIfd exif;
  exif.Raw(37500, 7, 6, {'N', 'o', 't', 'e', 1, 2});
  TTiffIfd ifd = Image();
  ifd.SubIfd(34665, exif);
  const auto bytes = TTiffBuilder(GetParam()).Add(ifd).Build();
  TIOParamsVals params;
  ReadTIFFParams(bytes, &params);
  // The maker note bytes are copied as stored, and the file's byte order is recorded beside them.
  ASSERT_EQ(params.EXIF_MakerNote(), (std::vector<uint8_t>{'N', 'o', 't', 'e', 1, 2}));
  EXPECT_EQ(params.EXIF_MakerNoteLittleEndian(), GetParam());
  // The origin is a position in the whole data, so the byte found there is the note's first byte,
  // 'N'.
  const auto origin = static_cast<size_t>(params.EXIF_MakerNoteOrigin());
  ASSERT_LT(origin + 6, bytes.size() + 1);
  EXPECT_EQ(bytes[origin], 'N');

  // A maker note running past the end of the data is dropped.
  TTiffIfd broken;
  // 1000 bytes claimed at offset 8 run past the built data, so the note is dropped.
  broken.Entry(37500, 7, 1000, 8);
  TTiffIfd ifd2 = Image();
  ifd2.SubIfd(34665, broken);
  TIOParamsVals second;
  ReadTIFFParams(TTiffBuilder(GetParam()).Add(ifd2).Build(), &second);
  EXPECT_TRUE(second.EXIF_MakerNote().empty());
}

INSTANTIATE_TEST_SUITE_P(ByteOrder, ExifTiffTest, ::testing::Values(true, false),
                         [](const auto& order) { return order.param ? "II" : "MM"; });

// Puts the 6-byte "Exif" prefix, ending in two zeros, before the TIFF data.
std::vector<uint8_t> ExifPayload(const std::vector<uint8_t>& tiff) {
  return test::Prepend({'E', 'x', 'i', 'f', 0, 0}, tiff);
}

TEST(ExifBlock, NotExifIsRefusedAndLeavesTheRecord) {
  // A wrong fifth byte, a 2-byte payload and an empty payload are all refused, and each leaves the
  // record untouched.
  for (const std::vector<uint8_t>& payload :
       {std::vector<uint8_t>{'E', 'x', 'i', 'f', 'X', 0}, std::vector<uint8_t>{'E', 'x'},
        std::vector<uint8_t>{}}) {
    TIOParamsVals params;
    params.SetEXIF_Make("kept");
    EXPECT_FALSE(ReadExifBlock(payload.data(), payload.size(), params));
    EXPECT_EQ(params.EXIF_Make(), "kept");
    EXPECT_FALSE(params.EXIF_HasEXIFData());
  }
}

TEST(ExifBlock, ExifTagsInTheFirstDirectoryAreFound) {
  TTiffIfd ifd0;
  // Here EXIF tags sit in the first directory with no EXIF pointer and are still read, unlike in a
  // TIFF file.
  ifd0.Ascii(271, "Maker")
      .Short(274, 3)
      .Rational(33434, {{1, 60}})
      .Ascii(36867, "2000:01:01 00:00:00");
  for (bool le : {true, false}) {
    const auto payload = ExifPayload(TTiffBuilder(le).Add(ifd0).Build());
    TIOParamsVals params;
    params.SetWidth(640);
    ASSERT_TRUE(ReadExifBlock(payload.data(), payload.size(), params));
    EXPECT_TRUE(params.EXIF_HasEXIFData());
    EXPECT_EQ(params.EXIF_Make(), "Maker");
    EXPECT_DOUBLE_EQ(params.EXIF_ExposureTime(), 1.0 / 60);
    EXPECT_EQ(params.EXIF_DateTimeOriginal(), "2000:01:01 00:00:00");
    EXPECT_EQ(params.EXIF_Orientation(), 3);
    // Orientation 3 is copied to both the EXIF and the TIFF field.
    EXPECT_EQ(params.TIFF_Orientation(), 3);
    EXPECT_EQ(params.Width(), 640);  // not an EXIF value: left as the JPEG reader had it
  }
}

TEST(ExifBlock, InteropIndexThroughTheExifDirectory) {
  TTiffIfd ifd0;
  // The values are reached through tag 34665 and, below it, tag 40965.
  ifd0.Ascii(271, "Maker").SubIfd(34665, ExifDirectory());
  for (bool le : {true, false}) {
    const auto payload = ExifPayload(TTiffBuilder(le).Add(ifd0).Build());
    TIOParamsVals params;
    ASSERT_TRUE(ReadExifBlock(payload.data(), payload.size(), params));
    EXPECT_EQ(params.EXIF_InteropIndex(), "R98");
    EXPECT_EQ(params.EXIF_ISOSpeedRatings()[0], 200);
    EXPECT_FALSE(params.HasInputICCProfileObject());
  }
}

TEST(ExifBlock, BrokenStructureStillCopiesDefaults) {
  // "QQ" is no byte-order mark. The block still counts as EXIF data, and earlier EXIF values are
  // reset to their defaults.
  std::vector<uint8_t> payload{'E', 'x', 'i', 'f', 0, 0, 'Q', 'Q', 0, 0, 0, 0, 0, 0};
  TIOParamsVals params;
  params.SetEXIF_InteropIndex("R03");
  params.SetEXIF_Make("old");
  EXPECT_TRUE(ReadExifBlock(payload.data(), payload.size(), params));
  EXPECT_TRUE(params.EXIF_HasEXIFData());
  EXPECT_EQ(params.EXIF_InteropIndex(), "");
  EXPECT_EQ(params.EXIF_Make(), "");
  ASSERT_NE(params.EXIF_Bitmap(), nullptr);
  EXPECT_TRUE(params.EXIF_Bitmap()->IsEmpty());

  // Just "Exif" and one zero is accepted, although the 2-byte payload above is refused.
  const std::vector<uint8_t> prefixOnly{'E', 'x', 'i', 'f', 0};
  TIOParamsVals bare;
  EXPECT_TRUE(ReadExifBlock(prefixOnly.data(), prefixOnly.size(), bare));
}

TEST(ExifBlock, ThumbnailOfTheSecondDirectoryIsTurnedUpright) {
  // IFD1: a 3 x 2 uncompressed RGB thumbnail; IFD0 says orientation 6.
  const std::vector<uint8_t> pixels{10, 0, 0, 20, 0, 0, 30, 0, 0, 40, 0, 0, 50, 0, 0, 60, 0, 0};
  TTiffIfd ifd0;
  ifd0.Short(274, 6);
  TTiffIfd ifd1 = Image(3, 2);
  ifd1.Add(258, 3, {8, 8, 8}).Short(277, 3).Short(262, 2).Short(278, 2).Strips({pixels});
  const auto payload = ExifPayload(TTiffBuilder().Add(ifd0).Add(ifd1).Build());
  TIOParamsVals params;
  ASSERT_TRUE(ReadExifBlock(payload.data(), payload.size(), params));
  ASSERT_NE(params.EXIF_Bitmap(), nullptr);
  const TImgBitmap& thumbnail = *params.EXIF_Bitmap();
  ASSERT_FALSE(thumbnail.IsEmpty());
  EXPECT_EQ(thumbnail.Width(), 2);
  EXPECT_EQ(thumbnail.Height(), 3);
  // Turned clockwise: the stored bottom-left pixel (40) is now top-left.
  EXPECT_EQ(thumbnail.GetScanLine(0)[2], 40);
  EXPECT_EQ(thumbnail.GetScanLine(0)[5], 10);
  EXPECT_EQ(thumbnail.GetScanLine(2)[2], 60);
}

TEST(ExifBlock, OversizedThumbnailIsDropped) {
  TTiffIfd ifd0;
  ifd0.Ascii(271, "Maker");
  // 401 pixels wide, two rows of 3 bytes each, so 401 * 6 bytes of strip data.
  TTiffIfd ifd1 = Image(401, 2);
  ifd1.Add(258, 3, {8, 8, 8})
      .Short(277, 3)
      .Short(262, 2)
      .Strips({std::vector<uint8_t>(401 * 6, 1)});
  const auto payload = ExifPayload(TTiffBuilder().Add(ifd0).Add(ifd1).Build());
  TIOParamsVals params;
  ASSERT_TRUE(ReadExifBlock(payload.data(), payload.size(), params));
  // The thumbnail is dropped, but values from the first directory are still kept.
  EXPECT_EQ(params.EXIF_Make(), "Maker");
  ASSERT_NE(params.EXIF_Bitmap(), nullptr);
  EXPECT_TRUE(params.EXIF_Bitmap()->IsEmpty());
}

}  // namespace
}  // namespace tw
