// The tag pass: reader state rules and what reaches the parameters record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/tiff/tiff_directory.h"
#include "formats/tiff/tiff_tags.h"
#include "icc/img_icc.h"
#include "tests/support/tiff_builder.h"
#include "tests/tiff/tags_read_helper.h"

namespace tw {
namespace {

using test::ReadTIFFParams;
using test::TTiffBuilder;
using test::TTiffIfd;

// Checks the TIFF tag pass at two levels. ReadVars builds one directory, reads it through
// ReadDirectory and ReadTIFFVars, and inspects the reader state. The TIFFParams tests run whole
// built files through ReadTIFFParams and inspect the TIOParamsVals record. Image supplies only
// width (256) and height (257) as SHORTs, and each test adds the tags it is about. Several tests
// preset the record first, to show which values a read replaces, clears or leaves alone. One test
// swaps the process-wide LZW decoder and restores it.
TTiffIfd Image(uint32_t width = 4, uint32_t height = 3) {
  TTiffIfd ifd;
  ifd.Short(256, width).Short(257, height);
  return ifd;
}

// Reads the reader state of one built directory.
struct TVarsRead {
  TTIFFVars Vars;
  // Holds ReadTIFFVars' return value; ReadVars also checks that it agrees with the progress abort
  // flag.
  bool Ok = false;
};

// The directory is read from offset 8, just past the 8-byte TIFF header. getTile goes straight to
// ReadTIFFVars; a value of 0 makes the state describe one tile, as SingleTileTakesTheTileSize
// shows.
TVarsRead ReadVars(const TTiffIfd& ifd, bool littleEndian = true, int getTile = -1) {
  const auto bytes = TTiffBuilder(littleEndian).Add(ifd).Build();
  TImgMemStream stream(bytes);
  TIFFDirectory dir{littleEndian, &stream, {}, 0};
  int count = 0;
  EXPECT_TRUE(ReadDirectory(0, 8, dir, count));
  bool aborting = false;
  TProgressRec progress(aborting);
  TVarsRead result;
  result.Ok = ReadTIFFVars(dir, getTile, result.Vars, progress);
  // A false result must come with the abort flag raised, and a true one without it, so every Ok
  // check also checks the progress record.
  EXPECT_EQ(result.Ok, !aborting);
  return result;
}

// With only the two size tags present, the RowsPerStrip default equals the height (3), and the
// resolution defaults to 300 in inch units.
TEST(TIFFVars, DefaultsOfAbsentTags) {
  const auto read = ReadVars(Image(4, 3));
  ASSERT_TRUE(read.Ok);
  const TTIFFVars& v = read.Vars;
  EXPECT_EQ(v.SamplesPerPixel, 1);
  EXPECT_EQ(v.BitsPerSample, 1);
  EXPECT_EQ(v.RowsPerStrip, 3);
  EXPECT_EQ(v.TileWidth, -1);
  EXPECT_EQ(v.TileLength, -1);
  EXPECT_EQ(v.PhotometricInterpretation, 0);  // 2 by default, then the bilevel correction
  EXPECT_EQ(v.PlanarConfiguration, 1);
  EXPECT_EQ(v.Orientation, 1);
  EXPECT_EQ(v.Compression, 1);
  EXPECT_EQ(v.StripOffsets_Num(), 0);
  EXPECT_EQ(v.ColorMap_Num(), 0);
  EXPECT_EQ(v.ResolutionUnit, 2);
  EXPECT_DOUBLE_EQ(v.XResolution, 300);
  EXPECT_EQ(v.Predictor, 1);
  EXPECT_EQ(v.FillOrder, 1);
  EXPECT_EQ(v.InkSet, 1);
  EXPECT_EQ(v.NumberOfInks, 4);
  EXPECT_EQ(v.YCbCrSubSampling[0], 2);
  EXPECT_EQ(v.YCbCrSubSampling[1], 2);
  EXPECT_EQ(v.ExtraSamplesCount, 0);
}

TEST(TIFFVars, DerivedFieldRules) {
  TTiffIfd ifd = Image(4, 10);
  // Two more corrections are expected here. A zero horizontal YCbCr subsampling reads as 2, while
  // the vertical 1 is kept. Twelve ExtraSamples entries give a count of ten, with the first entry,
  // 2, kept.
  ifd.Add(258, 3, {8, 8, 8})
      .Short(277, 3)
      .Short(262, 2)
      .Long(278, 0xFFFFFFFF)  // "one strip": limited to the height
      .Short(266, 7)          // no such fill order
      .Add(530, 3, {0, 1})
      .Add(297, 3, {2, 5})
      .Add(338, 3, {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  // false builds the file big-endian, which the reader reports by leaving intel false.
  const auto read = ReadVars(ifd, false);
  ASSERT_TRUE(read.Ok);
  const TTIFFVars& v = read.Vars;
  EXPECT_EQ(v.BitsPerSample, 8);
  EXPECT_EQ(v.RowsPerStrip, 10);
  EXPECT_EQ(v.FillOrder, 1);
  EXPECT_EQ(v.YCbCrSubSampling[0], 2);
  EXPECT_EQ(v.YCbCrSubSampling[1], 1);
  EXPECT_EQ(v.PageNumber, 2);
  EXPECT_EQ(v.PageCount, 5);
  EXPECT_EQ(v.ExtraSamples, 2);
  EXPECT_EQ(v.ExtraSamplesCount, 10);
  EXPECT_FALSE(v.intel);
}

// A RowsPerStrip below the height is kept as written; 0 is treated like an absent tag and becomes
// the height.
TEST(TIFFVars, RowsPerStripBelowTheHeightIsKept) {
  TTiffIfd ifd = Image(4, 10);
  ifd.Short(278, 3);
  EXPECT_EQ(ReadVars(ifd).Vars.RowsPerStrip, 3);
  TTiffIfd zero = Image(4, 10);
  zero.Short(278, 0);
  EXPECT_EQ(ReadVars(zero).Vars.RowsPerStrip, 10);
}

// A tile index of 0 replaces the tagged 1000 by 800 with the tile's 16 by 32.
TEST(TIFFVars, SingleTileTakesTheTileSize) {
  TTiffIfd ifd = Image(1000, 800);
  ifd.Short(322, 16).Short(323, 32);
  const auto read = ReadVars(ifd, true, 0);
  EXPECT_EQ(read.Vars.ImageWidth, 16);
  EXPECT_EQ(read.Vars.ImageHeight, 32);
}

// RGB (2) at the default one bit per sample becomes WhiteIsZero (0) only for compressions 1 to 4.
// LZW (5) and PackBits (32773) keep 2, and so does an eight-bit image.
TEST(TIFFVars, BilevelRGBBecomesWhiteIsZeroOnlyForUncompressedAndFax) {
  struct TCase {
    uint32_t compression;
    uint16_t expected;
  };
  for (const TCase& c :
       {TCase{1, 0}, TCase{2, 0}, TCase{3, 0}, TCase{4, 0}, TCase{5, 2}, TCase{32773, 2}}) {
    TTiffIfd ifd = Image();
    ifd.Short(262, 2).Short(259, c.compression);
    EXPECT_EQ(ReadVars(ifd).Vars.PhotometricInterpretation, c.expected) << c.compression;
  }
  TTiffIfd gray = Image();
  gray.Short(262, 2).Short(258, 8);
  EXPECT_EQ(ReadVars(gray).Vars.PhotometricInterpretation, 2);
}

// When every map value fits in eight bits, the values are used as they are. Entry 1 here is red
// 10, green 11 and blue 12, stored as {12, 11, 10}.
TEST(TIFFVars, ColorMapEightBitValuesInSixteenBitSlotsAreKept) {
  // Two bits: four entries; red, then green, then blue values.
  TTiffIfd small = Image();
  small.Short(258, 2).Short(262, 3).Add(320, 3, {0, 10, 20, 255, 1, 11, 21, 254, 2, 12, 22, 253});
  const auto eight = ReadVars(small).Vars;
  ASSERT_EQ(eight.ColorMap_Num(), 4);
  EXPECT_EQ(eight.ColorMap[1], (TRGB{12, 11, 10}));  // TRGB is b, g, r
  EXPECT_EQ(eight.ColorMap[3], (TRGB{253, 254, 255}));

  TTiffIfd wide = Image();
  // 0x1000 and 0xFFFF exceed 255, so every entry of this map takes the high byte of each value;
  // entry 3 becomes red 0xFF, green 0xFE and blue 0x00.
  wide.Short(258, 2).Short(262, 3).Add(
      320, 3,
      {0, 0x1000, 0x2000, 0xFFFF, 0x0100, 0x1100, 0x2100, 0xFE00, 0x0200, 0x1200, 0x2200, 255});
  const auto sixteen = ReadVars(wide).Vars;
  ASSERT_EQ(sixteen.ColorMap_Num(), 4);
  EXPECT_EQ(sixteen.ColorMap[1], (TRGB{0x12, 0x11, 0x10}));
  EXPECT_EQ(sixteen.ColorMap[3], (TRGB{0x00, 0xFE, 0xFF}));  // 255 has high byte 0
}

// At 32 bits per sample the map tag is dropped, and ColorMap_Num stays 0.
TEST(TIFFVars, ColorMapOfAnImpossibleDepthIsNotBuilt) {
  TTiffIfd ifd = Image();
  ifd.Short(258, 32).Add(320, 3, {1, 2, 3});
  EXPECT_EQ(ReadVars(ifd).Vars.ColorMap_Num(), 0);
}

// Unequal channel depths (8, 8, 16) fail the state read in both byte orders. The parameters read
// aborts before writing anything, so the preset width 1234 and depth 5 survive.
TEST(TIFFVars, DifferingBitsPerSampleRefusesTheImage) {
  for (bool le : {true, false}) {
    TTiffIfd ifd = Image(4, 3);
    ifd.Add(258, 3, {8, 8, 16}).Short(277, 3);
    EXPECT_FALSE(ReadVars(ifd, le).Ok);

    const auto bytes = TTiffBuilder(le).Add(ifd).Build();
    TIOParamsVals params;
    params.SetWidth(1234);
    params.SetBitsPerSample(5);
    const auto result = ReadTIFFParams(bytes, &params);
    EXPECT_TRUE(result.Aborted);
    EXPECT_EQ(params.Width(), 1234);
    EXPECT_EQ(params.BitsPerSample(), 5);
  }
}

// For compression 3, a T4Options (292) value of 1 gives the two-dimensional name, while 0 and 4
// give the one-dimensional one. 34712 has no name.
TEST(TIFFParams, CompressionNames) {
  struct TCase {
    uint32_t compression;
    uint32_t t4Options;
    TIOTIFFCompression expected;
  };
  const TCase cases[] = {
      {1, 0, ioTIFF_UNCOMPRESSED}, {2, 0, ioTIFF_CCITT1D}, {3, 0, ioTIFF_G3FAX1D},
      {3, 1, ioTIFF_G3FAX2D},      {3, 4, ioTIFF_G3FAX1D}, {4, 0, ioTIFF_G4FAX},
      {6, 0, ioTIFF_OLDJPEG},      {7, 0, ioTIFF_JPEG},    {8, 0, ioTIFF_DEFLATE},
      {32773, 0, ioTIFF_PACKBITS}, {32946, 0, ioTIFF_ZIP}, {34712, 0, ioTIFF_UNKNOWN},
  };
  for (const auto& c : cases) {
    TTiffIfd ifd = Image();
    ifd.Short(259, c.compression).Long(292, c.t4Options);
    TIOParamsVals params;
    ReadTIFFParams(TTiffBuilder().Add(ifd).Build(), &params);
    EXPECT_EQ(params.TIFF_Compression(), c.expected) << c.compression << "/" << c.t4Options;
  }
}

// Each case starts from a record preset to CMYK. Values without a name, such as 7 and 32844, leave
// that preset in place, so they also expect ioTIFF_CMYK.
TEST(TIFFParams, PhotometricNamesAndUnknownValuesKeepThePrevious) {
  struct TCase {
    uint32_t value;
    TIOTIFFPhotometInterpret expected;
  };
  const TCase cases[] = {{1, ioTIFF_BLACKISZERO}, {3, ioTIFF_RGBPALETTE}, {4, ioTIFF_TRANSPMASK},
                         {5, ioTIFF_CMYK},        {6, ioTIFF_YCBCR},      {8, ioTIFF_CIELAB},
                         {32844, ioTIFF_CMYK},    {7, ioTIFF_CMYK}};
  for (const auto& c : cases) {
    TTiffIfd ifd = Image();
    ifd.Short(258, 8).Short(262, c.value);
    TIOParamsVals params;
    params.SetTIFF_PhotometInterpret(ioTIFF_CMYK);
    ReadTIFFParams(TTiffBuilder().Add(ifd).Build(), &params);
    EXPECT_EQ(params.TIFF_PhotometInterpret(), c.expected) << c.value;
  }
}

// Each case writes one rational to both X and Y resolution in a big-endian file. Centimetre values
// are scaled by 2.54: 11811/100 = 118.11 gives 299.9994 for EXIF and 300 dpi. Without the tag, the
// default 300 is scaled too, giving 762. The dpi rounds halves to even, and a zero resolution
// leaves the dpi at 300 while EXIF keeps 0.
TEST(TIFFParams, ResolutionRoundsHalvesToEvenAndScalesCentimetres) {
  struct TCase {
    const char* name;
    std::vector<std::pair<uint32_t, uint32_t>> xResolution;  // empty: no tag
    uint32_t unit;
    int dpi;
    double exif;
  };
  const TCase cases[] = {
      {"inch", {{72, 1}}, 2, 72, 72.0},
      {"centimetre", {{11811, 100}}, 3, 300, 299.9994},
      {"none, centimetre", {}, 3, 762, 762.0},
      {"none, inch", {}, 2, 300, 300.0},
      {"half down to even", {{145, 2}}, 2, 72, 72.5},
      {"half up to even", {{147, 2}}, 2, 74, 73.5},
      {"zero", {{0, 1}}, 2, 300, 0.0},
  };
  for (const auto& c : cases) {
    TTiffIfd ifd = Image();
    if (!c.xResolution.empty()) ifd.Rational(282, c.xResolution).Rational(283, c.xResolution);
    ifd.Short(296, c.unit);
    TIOParamsVals params;
    ReadTIFFParams(TTiffBuilder(false).Add(ifd).Build(), &params);
    EXPECT_EQ(params.DpiX(), c.dpi) << c.name;
    EXPECT_EQ(params.DpiY(), c.dpi) << c.name;
    EXPECT_NEAR(params.EXIF_XResolution(), c.exif, 1e-9) << c.name;
    EXPECT_EQ(params.EXIF_ResolutionUnit(), static_cast<int>(c.unit)) << c.name;
  }
}

// Under the centimetre unit (3), the positions (286, 287) are scaled and then cut toward zero
// rather than rounded.
TEST(TIFFParams, PositionIsTruncatedAfterScaling) {
  TTiffIfd ifd = Image();
  ifd.Short(296, 3).Rational(286, {{15, 10}}).Rational(287, {{1, 2}});
  TIOParamsVals params;
  ReadTIFFParams(TTiffBuilder().Add(ifd).Build(), &params);
  EXPECT_EQ(params.TIFF_XPos(), 3);  // 1.5 x 2.54 = 3.81
  EXPECT_EQ(params.TIFF_YPos(), 1);  // 0.5 x 2.54 = 1.27
}

// Orientation and description are expected in both the TIFF and EXIF fields. The XPTitle bytes are
// UTF-16LE "Ti" with a terminator. Primary chromaticities, never tagged, read -1. With no EXIF
// sub-directory, HasEXIFData stays false.
TEST(TIFFParams, ImageValuesAndTexts) {
  TTiffIfd ifd = Image(640, 480);
  ifd.Add(258, 3, {8, 8, 8})
      .Short(277, 3)
      .Short(262, 2)
      .Short(274, 6)
      .Short(284, 2)
      .Short(266, 2)
      .Long(254, 1)
      .Ascii(269, "doc")
      .Ascii(270, "a picture")
      .Ascii(285, "page")
      .Add(297, 3, {1, 3})
      .Ascii(271, "Maker")
      .Ascii(272, "Model X")
      .Ascii(305, "Writer 1.0")
      .Ascii(306, "2020:01:02 03:04:05")
      .Ascii(315, "Someone")
      .Ascii(33432, "(c) Someone")
      .Short(18246, 4)
      .Raw(40091, 1, 6, {'T', 0, 'i', 0, 0, 0})
      .Short(531, 2)
      .Rational(318, {{3127, 10000}, {329, 1000}});
  for (bool le : {true, false}) {
    TIOParamsVals params;
    const auto result = ReadTIFFParams(TTiffBuilder(le).Add(ifd).Build(), &params);
    EXPECT_FALSE(result.Aborted);
    EXPECT_EQ(params.Width(), 640);
    EXPECT_EQ(params.Height(), 480);
    EXPECT_EQ(params.OriginalWidth(), 640);
    EXPECT_EQ(params.OriginalHeight(), 480);
    EXPECT_EQ(params.BitsPerSample(), 8);
    EXPECT_EQ(params.SamplesPerPixel(), 3);
    EXPECT_EQ(params.TIFF_Orientation(), 6);
    EXPECT_EQ(params.EXIF_Orientation(), 6);
    EXPECT_EQ(params.TIFF_PlanarConf(), 2);
    EXPECT_EQ(params.TIFF_FillOrder(), 2);
    EXPECT_EQ(params.TIFF_NewSubfileType(), 1);
    EXPECT_EQ(params.TIFF_DocumentName(), "doc");
    EXPECT_EQ(params.TIFF_ImageDescription(), "a picture");
    EXPECT_EQ(params.EXIF_ImageDescription(), "a picture");
    EXPECT_EQ(params.TIFF_PageName(), "page");
    EXPECT_EQ(params.TIFF_PageNumber(), 1);
    EXPECT_EQ(params.TIFF_PageCount(), 3);
    EXPECT_EQ(params.EXIF_Make(), "Maker");
    EXPECT_EQ(params.EXIF_Model(), "Model X");
    EXPECT_EQ(params.EXIF_Software(), "Writer 1.0");
    EXPECT_EQ(params.EXIF_DateTime(), "2020:01:02 03:04:05");
    EXPECT_EQ(params.EXIF_Artist(), "Someone");
    EXPECT_EQ(params.EXIF_Copyright(), "(c) Someone");
    EXPECT_EQ(params.EXIF_XPRating(), 4);
    EXPECT_EQ(params.EXIF_XPTitle(), u"Ti");
    EXPECT_EQ(params.EXIF_YCbCrPositioning(), 2);
    EXPECT_DOUBLE_EQ(params.EXIF_WhitePoint()[0], 0.3127);
    EXPECT_DOUBLE_EQ(params.EXIF_PrimaryChromaticities()[0], -1);
    EXPECT_FALSE(params.EXIF_HasEXIFData());
    EXPECT_EQ(params.EXIF_InteropIndex(), "");
  }
}

// One bit per sample gives a two-entry map whose 65535 components become 255. The map replaces the
// three preset entries.
TEST(TIFFParams, PaletteReachesTheRecord) {
  TTiffIfd ifd = Image();
  ifd.Short(258, 1).Short(262, 3).Add(320, 3, {0, 65535, 0, 65535, 0, 65535});
  TIOParamsVals params;
  params.SetColorMap({TRGB{1, 2, 3}, TRGB{4, 5, 6}, TRGB{7, 8, 9}});
  ReadTIFFParams(TTiffBuilder().Add(ifd).Build(), &params);
  ASSERT_EQ(params.ColorMap().size(), 2u);
  EXPECT_EQ(params.ColorMap()[0], (TRGB{0, 0, 0}));
  EXPECT_EQ(params.ColorMap()[1], (TRGB{255, 255, 255}));

  // A file without a color map empties the map preset in the record.
  TIOParamsVals noMap;
  noMap.SetColorMap({TRGB{1, 2, 3}});
  ReadTIFFParams(TTiffBuilder().Add(Image()).Build(), &noMap);
  EXPECT_TRUE(noMap.ColorMap().empty());
}

// XMP written as BYTE and annotations written as UNDEFINED pass through byte for byte, and the XMP
// replaces the preset text.
TEST(TIFFParams, MetadataBlocks) {
  const std::vector<uint8_t> iptc{0x1C, 2, 5, 0, 3, 'a', 'b', 'c'};
  const std::string xmp = "<x:xmpmeta>hello</x:xmpmeta>";
  TTiffIfd ifd = Image();
  ifd.Raw(33723, 4, 2, iptc)  // LONG: count x 4 bytes
      .Raw(700, 1, static_cast<uint32_t>(xmp.size()), std::vector<uint8_t>(xmp.begin(), xmp.end()))
      .Raw(32932, 7, 6, {1, 2, 3, 4, 5, 6});
  TIOParamsVals params;
  params.SetXMP_Info("old");
  ReadTIFFParams(TTiffBuilder(false).Add(ifd).Build(), &params);
  EXPECT_EQ(params.XMP_Info(), xmp);
  EXPECT_FALSE(params.IPTC_Info().IsEmpty());
  EXPECT_EQ(params.ImagingAnnotations(), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));

  // XMP of another type is ignored, and the old text is gone.
  TTiffIfd ascii = Image();
  ascii.Ascii(700, xmp);
  TIOParamsVals second;
  second.SetXMP_Info("old");
  ReadTIFFParams(TTiffBuilder().Add(ascii).Build(), &second);
  EXPECT_EQ(second.XMP_Info(), "");
}

// The profile tag (34675) claims 100000 bytes but only 40 follow. The read still succeeds and
// keeps those 40 bytes, which are not a valid profile.
TEST(TIFFParams, ProfileRunningPastTheEndGivesTheBytesThatExist) {
  TTiffIfd ifd = Image();
  std::vector<uint8_t> partial(40, 0xAB);
  ifd.Raw(34675, 7, 100000, partial);  // the count promises far more than there is
  const auto bytes = TTiffBuilder().Add(ifd).Build();
  TIOParamsVals params;
  EXPECT_FALSE(ReadTIFFParams(bytes, &params).Aborted);
  ASSERT_TRUE(params.HasInputICCProfileObject());
  EXPECT_EQ(params.InputICCProfile().RawLength(), 40);
  EXPECT_FALSE(params.InputICCProfile().IsValid());

  TIOParamsVals none;
  ReadTIFFParams(TTiffBuilder().Add(Image()).Build(), &none);
  EXPECT_FALSE(none.HasInputICCProfileObject());
}

// A width of 0 aborts even in this mode, where no pixels are decoded.
TEST(TIFFParams, ZeroSizeAbortsEvenForParameters) {
  TIOParamsVals params;
  const auto result = ReadTIFFParams(TTiffBuilder().Add(Image(0, 5)).Build(), &params);
  EXPECT_TRUE(result.Aborted);
  EXPECT_EQ(params.Height(), 5);  // the tags were read first
}

// Width 0x80000000 is treated as absent: the record's width stays 0 and the read aborts.
TEST(TIFFParams, HugeDimensionsCountAsMissing) {
  TTiffIfd ifd;
  ifd.Long(256, 0x80000000).Long(257, 10);
  TIOParamsVals params;
  EXPECT_TRUE(ReadTIFFParams(TTiffBuilder().Add(ifd).Build(), &params).Aborted);
  EXPECT_EQ(params.Width(), 0);
}

// The read aborts only when both the record's decoder and the global DefTIFF_LZWDECOMPFUNC are
// null; either one alone suffices, even a fake. Even when aborting, the compression reaches the
// record as LZW.
TEST(TIFFParams, LZWWithoutADecoderAbortsEvenForParameters) {
  const TTIFFLZWDecompFunc saved = DefTIFF_LZWDECOMPFUNC;
  DefTIFF_LZWDECOMPFUNC = nullptr;
  TTiffIfd ifd = Image();
  ifd.Short(259, 5);
  TIOParamsVals params;
  params.SetTIFF_LZWDecompFunc(nullptr);
  EXPECT_TRUE(ReadTIFFParams(TTiffBuilder().Add(ifd).Build(), &params).Aborted);
  EXPECT_EQ(params.TIFF_Compression(), ioTIFF_LZW);

  const TTIFFLZWDecompFunc fake = [](const uint8_t*, size_t, int, std::unique_ptr<TLZWStateBase>&,
                                     int) -> const uint8_t* { return nullptr; };
  TIOParamsVals withDecoder;
  withDecoder.SetTIFF_LZWDecompFunc(fake);
  EXPECT_FALSE(ReadTIFFParams(TTiffBuilder().Add(ifd).Build(), &withDecoder).Aborted);
  DefTIFF_LZWDECOMPFUNC = fake;
  TIOParamsVals global;
  global.SetTIFF_LZWDecompFunc(nullptr);
  EXPECT_FALSE(ReadTIFFParams(TTiffBuilder().Add(ifd).Build(), &global).Aborted);
  // The global is shared by every later test, so it is put back.
  DefTIFF_LZWDECOMPFUNC = saved;
}

}  // namespace
}  // namespace tw
