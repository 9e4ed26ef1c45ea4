// The sample layouts of TIFF rows on small synthetic images: bit depths and their scaling,
// photometric interpretations, alpha, fill order, predictor, strips that are short, empty or
// hostile, thumbnails, tiles, and the colour conversions the rows go through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "colourspace/convert_color.h"
#include "imageio/global_settings.h"
#include "pix_read_helper.h"
#include "tests/support/tiff_builder.h"

namespace tw::test {
namespace {

using TBytes = std::vector<uint8_t>;

// A one-strip image of w x h with equal BitsPerSample for every sample.
TTiffIfd Image(int w, int h, int bits, int samples, int photometric, const TBytes& strip,
               int compression = 1) {
  // Tags 256 and 257 hold the size, 258 holds one SHORT BitsPerSample per sample, 259, 262 and 277
  // hold compression, photometric and sample count, and 278 is set to h, so the single strip holds
  // every row.
  TTiffIfd ifd;
  ifd.Long(256, static_cast<uint32_t>(w)).Long(257, static_cast<uint32_t>(h));
  ifd.Add(258, 3, std::vector<uint32_t>(static_cast<size_t>(samples), static_cast<uint32_t>(bits)));
  ifd.Short(259, static_cast<uint32_t>(compression)).Short(262, static_cast<uint32_t>(photometric));
  ifd.Short(277, static_cast<uint32_t>(samples)).Long(278, static_cast<uint32_t>(h));
  ifd.Strips({strip});
  return ifd;
}

// Wraps the single IFD in a whole file with the chosen byte order; the byte-order tests build each
// IFD both ways.
TBytes Build(const TTiffIfd& ifd, bool littleEndian = true) {
  return TTiffBuilder(littleEndian).Add(ifd).Build();
}

// Keeps only the first byte of each RGB triplet, so a gray result can be compared with one byte
// per pixel.
TBytes Gray(const TPixRead& read) {
  TBytes out;
  const TBytes rgb = read.Rgb();
  for (size_t i = 0; i < rgb.size(); i += 3) out.push_back(rgb[i]);
  return out;
}

TEST(PixForms, GraySamplesAreScaledToFullRange) {
  struct TCase {
    const char* what;
    int width, bits, photometric;
    TBytes strip;
    TBytes expected;
  };
  // Expected values for a 4-bit sample are the value times 17: 0xA5 gives 10 and 5, so 170 and 85.
  // 2-bit values are times 85, and 0xE4 splits into 3, 2, 1, 0. The 7-bit 127 comes out as 254.
  // Min-is-white gives 255 minus the scaled value, so 1 becomes 255 - 17 = 238.
  const std::vector<TCase> cases = {
      {"4-bit A5", 2, 4, 1, {0xA5}, {170, 85}},
      {"4-bit 15 and 1", 2, 4, 1, {0xF1}, {255, 17}},
      {"4-bit min-is-white", 2, 4, 0, {0xF1}, {0, 238}},
      {"2-bit E4", 4, 2, 1, {0xE4}, {255, 170, 85, 0}},
      {"7-bit 127", 1, 7, 1, {0xFE}, {254}},
      {"8-bit min-is-white 0 is white", 3, 8, 0, {0, 100, 255}, {255, 155, 0}},
      {"no writer for 3-bit gray: the row stays as allocated", 2, 3, 1, {0b11100100}, {0, 0}},
  };
  for (const TCase& c : cases) {
    const TPixRead read = ReadPixBytes(Build(Image(c.width, 1, c.bits, 1, c.photometric, c.strip)));
    EXPECT_FALSE(read.Aborted) << c.what;
    EXPECT_EQ(Gray(read), c.expected) << c.what;
  }
}

// The sample 4095 (0x0FFF) normally keeps its high byte, 15. With the Software tag (305) set to
// this string, the read gives 255, the full-scale result for a 12-bit sample.
TEST(PixForms, SixteenBitGrayKeepsTheHighByteUnlessTheWriterStoredTwelveBits) {
  for (bool littleEndian : {true, false}) {
    const TBytes sample = littleEndian ? TBytes{0xFF, 0x0F} : TBytes{0x0F, 0xFF};  // 4095
    TTiffIfd plain = Image(1, 1, 16, 1, 1, sample);
    EXPECT_EQ(Gray(ReadPixBytes(Build(plain, littleEndian))), TBytes{15});
    TTiffIfd molli = Image(1, 1, 16, 1, 1, sample);
    molli.Ascii(305, "Look@Molli v1.1 beta");
    EXPECT_EQ(Gray(ReadPixBytes(Build(molli, littleEndian))), TBytes{255});
  }
}

// Two 12-bit samples fill three bytes, AB C1 23, and the odd third sample takes two bytes, FF F0.
// Only the high 8 bits of each reach the bitmap.
TEST(PixForms, TwelveBitGrayPairsShareThreeBytes) {
  // Samples 0xABC and 0x123, then 0xFFF alone.
  const TPixRead read = ReadPixBytes(Build(Image(3, 1, 12, 1, 1, {0xAB, 0xC1, 0x23, 0xFF, 0xF0})));
  EXPECT_EQ(Gray(read), (TBytes{0xAB, 0x12, 0xFF}));
}

// ExtraSamples (338) marks the fourth sample as associated alpha and the fifth as unspecified.
// Colour is divided by alpha: 100 * 255 / 127 truncates to 200, and 50 gives 100. Alpha goes to
// the mask unchanged.
TEST(PixForms, AssociatedAlphaIsDividedOut) {
  TTiffIfd ifd = Image(1, 1, 8, 5, 2, {100, 50, 0, 127, 9});
  ifd.Add(338, 3, {1, 0});
  const TPixRead read = ReadPixBytes(Build(ifd));
  ASSERT_FALSE(read.Aborted);
  EXPECT_EQ(read.Rgb(), (TBytes{200, 100, 0}));
  ASSERT_NE(read.Mask, nullptr);
  EXPECT_EQ(read.Mask->Row(0)[0], 127);
  EXPECT_FALSE(read.Mask->fFull);
}

// The first pixel has alpha 100: red 200 exceeds it, so it is held at 255, and blue 10 becomes 10
// * 255 / 100 = 25. The second pixel has alpha 0 with red 7, so red is held at 255 and the zero
// channels stay 0.
TEST(PixForms, ColourLargerThanItsAssociatedAlphaIsHeldAtWhite) {
  TTiffIfd ifd = Image(2, 1, 8, 5, 2, {200, 0, 10, 100, 0, 7, 0, 0, 0, 0});
  ifd.Add(338, 3, {1, 0});
  EXPECT_EQ(ReadPixBytes(Build(ifd)).Rgb(), (TBytes{255, 0, 25, 255, 0, 0}));
}

// The mask is gathered row by row and compared with the fixture's alpha plane. With IgnoreAlpha no
// mask is made, and the colour must not change.
TEST(PixForms, RgbaAlphaGoesToTheMaskUnlessIgnored) {
  const TBytes alpha = ReadPixFile(PixFixturePath("pix_rgba_lzw.alpha"));
  const TPixRead withAlpha = ReadPixFixture("pix_rgba_lzw.tif");
  ASSERT_NE(withAlpha.Mask, nullptr);
  ASSERT_EQ(withAlpha.Mask->Width(), 37);
  TBytes mask;
  for (int y = 0; y < 23; ++y)
    mask.insert(mask.end(), withAlpha.Mask->Row(y), withAlpha.Mask->Row(y) + 37);
  EXPECT_EQ(mask, alpha);

  TPixOptions ignore;
  ignore.IgnoreAlpha = true;
  const TPixRead without = ReadPixFixture("pix_rgba_lzw.tif", ignore);
  EXPECT_EQ(without.Mask, nullptr);
  EXPECT_EQ(without.Rgb(), withAlpha.Rgb());
}

TEST(PixForms, BilevelRowsAndTheirPolarity) {
  // Bit set = white in the bitmap.
  struct TCase {
    const char* what;
    int photometric, compression, fillOrder;
    TBytes strip;
    uint8_t expectedByte;
  };
  // Uncompressed RGB-labelled 1-bit data is inverted like min-is-white. Fill order 2 (tag 266)
  // mirrors the bits inside each byte.
  const std::vector<TCase> cases = {
      {"min-is-black as stored", 1, 1, 1, {0x0F}, 0x0F},
      {"min-is-white inverted", 0, 1, 1, {0x0F}, 0xF0},
      {"fill order 2: 01 becomes 80", 1, 1, 2, {0x01}, 0x80},
      {"labelled RGB and uncompressed: white is zero", 2, 1, 1, {0x0F}, 0xF0},
  };
  for (const TCase& c : cases) {
    TTiffIfd ifd = Image(8, 1, 1, 1, c.photometric, c.strip, c.compression);
    ifd.Short(266, static_cast<uint32_t>(c.fillOrder));
    const TPixRead read = ReadPixBytes(Build(ifd));
    ASSERT_EQ(read.Bitmap->PixelFormat(), pf1g) << c.what;
    EXPECT_EQ(read.Bitmap->GetScanLine(0)[0], c.expectedByte) << c.what;
  }
}

// Unlike the uncompressed case above, the same photometric with LZW data keeps 0x0F as stored, and
// the parameters report black-is-zero.
TEST(PixForms, BilevelLabelledRgbWithLzwIsBlackIsZero) {
  // 9-bit codes 256, 0x0F, 257 packed most significant bit first.
  const TBytes lzw = {0x80, 0x03, 0xE0, 0x20};
  const TPixRead read = ReadPixBytes(Build(Image(8, 1, 1, 1, 2, lzw, 5)));
  ASSERT_FALSE(read.Aborted);
  EXPECT_EQ(read.Bitmap->GetScanLine(0)[0], 0x0F);
  EXPECT_EQ(read.Params->TIFF_PhotometInterpret(), ioTIFF_BLACKISZERO);
}

// Modified Huffman rows: an all-white row (white 8) and an all-black row (white 0, black 8),
// each starting at a byte boundary. The decoder gives 1 for white.
TEST(PixForms, ModifiedHuffmanFollowsThePhotometricLikeTheOtherFaxCodings) {
  const TBytes strip = {0x98, 0x35, 0x14};
  // Read as min-is-white, the white row becomes 0xFF and the black row 0x00. The min-is-black read
  // below must give exactly the reverse.
  const TPixRead minWhite = ReadPixBytes(Build(Image(8, 2, 1, 1, 0, strip, 2)));
  EXPECT_EQ(minWhite.Bitmap->GetScanLine(0)[0], 0xFF);
  EXPECT_EQ(minWhite.Bitmap->GetScanLine(1)[0], 0x00);
  // Min-is-black fax data is inverted, as for Compression 3 and 4: not shown as its negative.
  const TPixRead minBlack = ReadPixBytes(Build(Image(8, 2, 1, 1, 1, strip, 2)));
  EXPECT_EQ(minBlack.Bitmap->GetScanLine(0)[0], 0x00);
  EXPECT_EQ(minBlack.Bitmap->GetScanLine(1)[0], 0xFF);
}

// ColorMap (320) holds all red entries, then all green, then all blue. The byte 0x25 gives indices
// 2 and 5, so the expected colours come from the high byte of each 16-bit value.
TEST(PixForms, PaletteIndicesGiveColourMapEntries) {
  // 4-bit palette: 16 entries per channel, 16-bit values (high bytes taken).
  std::vector<uint32_t> map(48, 0);
  map[2] = 0xFF00;       // red of entry 2
  map[16 + 2] = 0x8000;  // green of entry 2
  map[32 + 5] = 0x4000;  // blue of entry 5
  TTiffIfd ifd = Image(2, 1, 4, 1, 3, {0x25});
  ifd.Add(320, 3, map);
  EXPECT_EQ(ReadPixBytes(Build(ifd)).Rgb(), (TBytes{255, 128, 0, 0, 0, 64}));

  // In native mode an 8-bit palette image stays as indices, and a map value of 0x1000 becomes
  // palette level 16.
  TPixOptions native;
  native.Native = true;
  TTiffIfd eight = Image(2, 1, 8, 1, 3, {2, 5});
  eight.Add(320, 3, std::vector<uint32_t>(768, 0x1000));
  const TPixRead read = ReadPixBytes(Build(eight), native);
  ASSERT_EQ(read.Bitmap->PixelFormat(), pf8p);
  EXPECT_EQ(read.Bitmap->GetScanLine(0)[1], 5);
  EXPECT_EQ(read.Bitmap->GetPalette(5), (TRGB{16, 16, 16}));
}

// A single 16-bit sample labelled RGB is read as a 5-5-5 word whose bytes are stored low first,
// whatever the file's byte order. Red 31 scales to 248 and blue 1 to 8.
TEST(PixForms, Rgb555WordsAreLittleEndianInEveryFile) {
  // r 31, g 0, b 1 -> 0x7C01
  for (bool littleEndian : {true, false})
    EXPECT_EQ(ReadPixBytes(Build(Image(1, 1, 16, 1, 2, {0x01, 0x7C}), littleEndian)).Rgb(),
              (TBytes{248, 0, 8}));
}

// Big-endian 16-bit samples are swapped into low-byte-first order in pf48RGB.
TEST(PixForms, NativeFormatsKeepTheirSamples) {
  TPixOptions native;
  native.Native = true;
  const TPixRead rgb16 = ReadPixBytes(
      Build(Image(1, 1, 16, 3, 2, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}), false), native);
  ASSERT_EQ(rgb16.Bitmap->PixelFormat(), pf48RGB);
  const uint8_t* p = rgb16.Bitmap->GetScanLine(0);
  EXPECT_EQ(TBytes(p, p + 6), (TBytes{0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A}));

  // Native 8-bit min-is-white gray is stored inverted: 0 becomes 255 and 200 becomes 55.
  const TPixRead gray = ReadPixBytes(Build(Image(2, 1, 8, 1, 0, {0, 200})), native);
  ASSERT_EQ(gray.Bitmap->PixelFormat(), pf8g);
  EXPECT_EQ(gray.Bitmap->GetScanLine(0)[0], 255);
  EXPECT_EQ(gray.Bitmap->GetScanLine(0)[1], 55);
}

// The fixture's .cmyk file holds the decoded samples, and native CMYK must keep each one as 255
// minus its value.
TEST(PixForms, CmykSamplesAreHeldInverted) {
  const TBytes cmyk = ReadPixFile(PixFixturePath("pix_cmyk_lzw_pred.cmyk"));
  TPixOptions native;
  native.Native = true;
  const TPixRead read = ReadPixFixture("pix_cmyk_lzw_pred.tif", native);
  ASSERT_FALSE(read.Aborted);
  ASSERT_EQ(read.Bitmap->PixelFormat(), pfCMYK);
  TBytes held;
  for (int y = 0; y < 23; ++y)
    held.insert(held.end(), read.Bitmap->GetScanLine(y), read.Bitmap->GetScanLine(y) + 37 * 4);
  ASSERT_EQ(held.size(), cmyk.size());
  for (size_t i = 0; i < held.size(); ++i) ASSERT_EQ(held[i], 255 - cmyk[i]) << i;
}

// A row converter that records its input and writes the first three input bytes as r, g, b.
struct TRecordingConverter {
  // Static, so that the plain function pointer installed by the test fixture can reach the
  // recording without any object.
  static inline std::vector<TImgColorSpace> spaces;
  static inline TBytes input;
  static void Convert(const uint8_t* in, TImgColorSpace space, uint8_t* out, TImgColorSpace,
                      int width, TIOParamsVals*) {
    // The number of bytes per pixel follows the colour space, so both the recorded input and the
    // per-pixel walk depend on which space the reader passes.
    const int size = space == csCMYK                           ? 4
                     : space == csRGB48 || space == csRGB48_SE ? 6
                     : space == csGray8                        ? 1
                                                               : 3;
    spaces.push_back(space);
    input.insert(input.end(), in, in + width * size);
    for (int x = 0; x < width; ++x) {
      const uint8_t* pixel = in + x * size;
      out[3 * x] = pixel[size >= 3 ? 2 : 0];
      out[3 * x + 1] = pixel[size >= 3 ? 1 : 0];
      out[3 * x + 2] = pixel[0];
    }
  }
};

// The global converter is replaced for each test and put back in TearDown, so later tests use the
// converter that was installed before.
class PixConversions : public ::testing::Test {
 protected:
  void SetUp() override {
    fSaved = ImgGlobalSettings().ConvertColorFunction;
    ImgGlobalSettings().ConvertColorFunction = &TRecordingConverter::Convert;
    TRecordingConverter::spaces.clear();
    TRecordingConverter::input.clear();
  }
  void TearDown() override { ImgGlobalSettings().ConvertColorFunction = fSaved; }
  TImgConvertColorFunction fSaved = nullptr;
};

// YCbCrSubsampling (530) of 2,1 makes two luma values share one Cb,Cr pair. The odd third pixel
// still takes a full group, 12, 0, 101, 201, whose second luma is unused. The converter must
// receive one Y,Cb,Cr triple per pixel.
TEST_F(PixConversions, YCbCrGroupsOfTwoPixelsAndAnOddLastPixel) {
  TTiffIfd ifd = Image(3, 1, 8, 3, 6, {10, 11, 100, 200, 12, 0, 101, 201});
  ifd.Add(530, 3, {2, 1});
  const TPixRead read = ReadPixBytes(Build(ifd));
  ASSERT_FALSE(read.Aborted);
  EXPECT_EQ(TRecordingConverter::spaces, std::vector<TImgColorSpace>{csYCBCR});
  EXPECT_EQ(TRecordingConverter::input, (TBytes{10, 100, 200, 11, 100, 200, 12, 101, 201}));
}

TEST_F(PixConversions, RowsReachTheConverterInTheirColourSpace) {
  struct TCase {
    const char* what;
    TTiffIfd ifd;
    bool littleEndian;
    TImgColorSpace space;
    TBytes input;
  };
  TTiffIfd gray = Image(1, 1, 8, 2, 1, {77, 5});
  TTiffIfd cmyk16 = Image(1, 1, 16, 4, 5, {0x10, 0xFF, 0x20, 0x00, 0x30, 0x80, 0x40, 0x01});
  // 16-bit CMYK passes 255 minus the high byte: the little-endian high bytes 0xFF, 0x00, 0x80,
  // 0x01 give 0, 255, 127, 254. 16-bit RGB is passed as stored, and the byte order selects csRGB48
  // or csRGB48_SE. For gray with a second sample, only the gray byte reaches the converter.
  const std::vector<TCase> cases = {
      {"RGB", Image(1, 1, 8, 3, 2, {1, 2, 3}), true, csRGB, {1, 2, 3}},
      {"CIE Lab", Image(1, 1, 8, 3, 8, {50, 0x80, 0x7F}), true, csCIELab, {50, 0x80, 0x7F}},
      {"CMYK inverted", Image(1, 1, 8, 4, 5, {0, 55, 200, 255}), true, csCMYK, {255, 200, 55, 0}},
      {"16-bit CMYK: 255 minus the high byte", cmyk16, true, csCMYK, {0, 255, 127, 254}},
      {"16-bit RGB little-endian",
       Image(1, 1, 16, 3, 2, {1, 2, 3, 4, 5, 6}),
       true,
       csRGB48,
       {1, 2, 3, 4, 5, 6}},
      {"16-bit RGB big-endian",
       Image(1, 1, 16, 3, 2, {1, 2, 3, 4, 5, 6}),
       false,
       csRGB48_SE,
       {1, 2, 3, 4, 5, 6}},
      {"gray with alpha", gray, true, csGray8, {77}},
  };
  for (const TCase& c : cases) {
    TRecordingConverter::spaces.clear();
    TRecordingConverter::input.clear();
    const TPixRead read = ReadPixBytes(Build(c.ifd, c.littleEndian));
    EXPECT_FALSE(read.Aborted) << c.what;
    EXPECT_EQ(TRecordingConverter::spaces, std::vector<TImgColorSpace>{c.space}) << c.what;
    EXPECT_EQ(TRecordingConverter::input, c.input) << c.what;
  }
}

// With PlanarConfiguration (284) of 2, each of the four strips holds one plane, so pixel 0 joins
// 0, 20, 40, 60 and pixel 1 joins 10, 30, 50, 255. Both are then inverted.
TEST(PixStrips, PlanarCmykPlanesAreJoinedAndInverted) {
  TTiffIfd ifd;
  ifd.Long(256, 2).Long(257, 1).Add(258, 3, {8, 8, 8, 8}).Short(262, 5).Short(277, 4);
  ifd.Short(284, 2).Long(278, 1).Strips({{0, 10}, {20, 30}, {40, 50}, {60, 255}});
  TPixOptions native;
  native.Native = true;
  const TPixRead read = ReadPixBytes(Build(ifd), native);
  ASSERT_FALSE(read.Aborted);
  ASSERT_EQ(read.Bitmap->PixelFormat(), pfCMYK);
  const uint8_t* row = read.Bitmap->GetScanLine(0);
  EXPECT_EQ(TBytes(row, row + 8), (TBytes{255, 235, 215, 195, 245, 225, 205, 0}));
}

// Predictor (317) 2 adds each sample to the one before it, so 10, 5, 5 becomes 10, 15, 20.
TEST(PixStrips, PredictorIsUndoneOnlyForLzwAndDeflate) {
  // Uncompressed data with Predictor 2 is taken as stored.
  TTiffIfd ifd = Image(3, 1, 8, 1, 1, {10, 5, 5});
  ifd.Short(317, 2);
  EXPECT_EQ(Gray(ReadPixBytes(Build(ifd))), (TBytes{10, 5, 5}));
  // LZW with Predictor 2: 256, 10, 5, 5, 257 accumulates to 10, 15, 20.
  const TBytes lzw = {0x80, 0x02, 0x80, 0xA0, 0x58, 0x08};
  TTiffIfd predicted = Image(3, 1, 8, 1, 1, lzw, 5);
  predicted.Short(317, 2);
  EXPECT_EQ(Gray(ReadPixBytes(Build(predicted))), (TBytes{10, 15, 20}));
  // Predictor 3 (floating point) is left as stored.
  TTiffIfd floating = Image(3, 1, 8, 1, 1, lzw, 5);
  floating.Short(317, 3);
  EXPECT_EQ(Gray(ReadPixBytes(Build(floating))), (TBytes{10, 5, 5}));
}

// Four rows of two RGB pixels need 24 bytes, and only 9 are given. In the PackBits strip, header 5
// copies the 6 bytes of one row, and two rows are given.
TEST(PixStrips, ShortEmptyAndMissingData) {
  // An uncompressed strip of 4 rows holding 1.5 rows cannot be the picture: refused as
  // damaged, nothing decoded.
  const TPixRead shortStrip =
      ReadPixBytes(Build(Image(2, 4, 8, 3, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9})));
  EXPECT_TRUE(shortStrip.Aborted);
  EXPECT_TRUE(shortStrip.Rgb().empty());
  // A PackBits strip whose data ends after row 1: rows 2 and 3 untouched.
  const TPixRead shortPackBits = ReadPixBytes(
      Build(Image(2, 4, 8, 3, 2, {5, 1, 2, 3, 4, 5, 6, 5, 7, 8, 9, 10, 11, 12}, 32773)));
  EXPECT_FALSE(shortPackBits.Aborted);
  EXPECT_EQ(shortPackBits.Rgb(),
            (TBytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

  // Byte count 0: the strip is read to the end of the stream.
  TTiffIfd zeroCount;
  zeroCount.Long(256, 2).Long(257, 1).Short(258, 8).Short(259, 32773).Short(262, 1);
  zeroCount.Long(278, 1).Long(279, 0).Block(273, {0xFF, 0x42});
  EXPECT_EQ(Gray(ReadPixBytes(Build(zeroCount))), (TBytes{0x42, 0x42}));

  // A compression without a decoder: refused before a picture of zeros is made.
  const TPixRead unknown = ReadPixBytes(Build(Image(2, 1, 8, 1, 1, {9, 9}, 32809)));
  EXPECT_TRUE(unknown.Aborted);
  EXPECT_EQ(unknown.Failure.Text(), "unsupported: TIFF: compression 32809 is not read");
  EXPECT_EQ(Gray(unknown), TBytes{});

  // No strip offsets at all: refused.
  TTiffIfd noStrips;
  noStrips.Long(256, 2).Long(257, 1).Short(258, 8).Short(262, 1);
  EXPECT_TRUE(ReadPixBytes(Build(noStrips)).Aborted);
}

// Offsets past the end and byte counts of 0xFFFFFFFF must still give a 4-pixel-wide picture
// instead of reading outside the file.
TEST(PixStrips, HostileCountsAndOffsetsStayInsideTheFile) {
  // Byte counts far beyond the file, offsets past its end.
  TTiffIfd huge;
  huge.Long(256, 4).Long(257, 4).Short(258, 8).Short(259, 32773).Short(262, 1).Long(278, 2);
  huge.Add(273, 4, {8, 0x7FFFFFF0}).Add(279, 4, {0xFFFFFFFF, 0xFFFFFFFF});
  const TPixRead read = ReadPixBytes(Build(huge));
  EXPECT_EQ(read.Bitmap->Width(), 4);

  // A tile row longer than any real image has.
  TTiffIfd tiles;
  tiles.Long(256, 4).Long(257, 4).Short(258, 8).Short(262, 1);
  tiles.Long(322, 0x7FFFFFF0).Long(323, 16).Tiles({{1, 2, 3}});
  EXPECT_TRUE(ReadPixBytes(Build(tiles)).Aborted);

  // Tiles with separate planes are refused.
  TTiffIfd planar = Image(2, 2, 8, 3, 2, {});
  planar.Short(284, 2).Long(322, 16).Long(323, 16).Tiles({{1}, {2}, {3}});
  EXPECT_TRUE(ReadPixBytes(Build(planar)).Aborted);
}

// The same tiled CMYK image is refused only in native mode; the default read succeeds.
TEST(PixStrips, TiledCmykInNativeFormatIsRefused) {
  TTiffIfd ifd;
  ifd.Long(256, 16).Long(257, 16).Add(258, 3, {8, 8, 8, 8}).Short(262, 5).Short(277, 4);
  ifd.Long(322, 16).Long(323, 16).Tiles({TBytes(16 * 16 * 4, 7)});
  TPixOptions native;
  native.Native = true;
  EXPECT_TRUE(ReadPixBytes(Build(ifd), native).Aborted);
  EXPECT_FALSE(ReadPixBytes(Build(ifd)).Aborted);
}

// Thumbnail reads accept 400 pixels of width and refuse 401.
TEST(PixStrips, ThumbnailsAboveFourHundredPixelsAreRefused) {
  TPixOptions thumb;
  thumb.IsThumbnail = true;
  EXPECT_TRUE(ReadPixBytes(Build(Image(401, 10, 8, 1, 1, TBytes(4010, 1))), thumb).Aborted);
  const TPixRead small = ReadPixBytes(Build(Image(400, 1, 8, 1, 1, TBytes(400, 1))), thumb);
  EXPECT_FALSE(small.Aborted);
  EXPECT_EQ(small.Bitmap->Width(), 400);
}

// Orientation (274) 6 leaves the stored 2 x 1 picture as it is unless adjustment is enabled. With
// adjustment on, it becomes 1 x 2 with 10 above 20, and the tag is still reported as 6.
TEST(PixStrips, OrientationIsAppliedOnlyWhenAsked) {
  TTiffIfd ifd = Image(2, 1, 8, 1, 1, {10, 20});
  ifd.Short(274, 6);
  const TPixRead stored = ReadPixBytes(Build(ifd));
  EXPECT_EQ(stored.Bitmap->Width(), 2);
  const TPixRead turned = ReadPixBytes(
      Build(ifd), {}, [](TIOParamsVals& params) { params.SetTIFF_EnableAdjustOrientation(true); });
  EXPECT_EQ(turned.Bitmap->Width(), 1);
  EXPECT_EQ(turned.Bitmap->Height(), 2);
  EXPECT_EQ(Gray(turned), (TBytes{10, 20}));
  EXPECT_EQ(turned.Params->TIFF_Orientation(), 6);
}

}  // namespace
}  // namespace tw::test
