// Merged image decoding: every mode and depth, channel placement, alpha channels, palettes,
// the final conversion to 24-bit RGB, and the cases that decode nothing.
#include <gtest/gtest.h>

#include <cstring>

#include "psd/psd_builder.h"
#include "psd/psd_test_read.h"

namespace tw::test {
namespace {

TBytes Plane(std::initializer_list<uint8_t> bytes) {
  return TBytes(bytes);
}

// Samples are written big-endian, as in the file: Words({0x1234}) gives 12 34.
TBytes Words(std::initializer_list<uint16_t> words) {
  TBigEndianWriter w;
  for (uint16_t v : words) w.U16(v);
  return w.bytes;
}

TEST(PSDDecode, RgbRawAndPackBitsGiveTheSameBlueGreenRedPixels) {
  // Row 0 is a literal and row 1 four equal bytes, so PackBits codes a run (FD 0D for red). Red
  // 10, green 20 and blue 30 read back as TRGB{30, 20, 10}, blue first.
  const std::vector<TBytes> planes = {Plane({10, 11, 12, 13, 13, 13, 13, 13}),
                                      Plane({20, 21, 22, 23, 23, 23, 23, 23}),
                                      Plane({30, 31, 32, 33, 33, 33, 33, 33})};
  for (int compression : {0, 1}) {
    const TPSDReadResult read =
        ReadPSD(TPSDBuilder(3, 2, 4, 8, 3).Merged(planes, compression).Build(), {.native = true});
    ASSERT_FALSE(read.aborted) << compression;
    ASSERT_EQ(read.bitmap->PixelFormat(), pf24RGB) << compression;
    ASSERT_EQ(read.bitmap->Width(), 4);
    ASSERT_EQ(read.bitmap->Height(), 2);
    EXPECT_EQ(Pixel24(*read.bitmap, 0, 0), (TRGB{30, 20, 10})) << compression;
    EXPECT_EQ(Pixel24(*read.bitmap, 3, 0), (TRGB{33, 23, 13})) << compression;
    EXPECT_EQ(Pixel24(*read.bitmap, 2, 1), (TRGB{33, 23, 13})) << compression;
    EXPECT_FALSE(read.bitmap->HasAlphaChannel());
  }
}

TEST(PSDDecode, FourthRgbChannelIsAlphaFifthIsIgnored) {
  // With five RGB channels, plane 4 becomes alpha and plane 5 is dropped, so pixel 1 is red 2,
  // green 4, blue 6.
  const TPSDReadResult read = ReadPSD(
      TPSDBuilder(5, 1, 2, 8, 3)
          .Merged({Plane({1, 2}), Plane({3, 4}), Plane({5, 6}), Plane({0, 200}), Plane({99, 99})},
                  1)
          .Build());
  ASSERT_TRUE(read.bitmap->HasAlphaChannel());
  // Alpha is read from its own channel, one byte per pixel.
  const uint8_t* alpha = read.bitmap->AlphaChannel().GetScanLine(0);
  EXPECT_EQ(alpha[0], 0);
  EXPECT_EQ(alpha[1], 200);
  EXPECT_EQ(Pixel24(*read.bitmap, 1, 0), (TRGB{6, 4, 2}));
}

TEST(PSDDecode, SixteenBitRgbKeepsWordsNativelyAndHighBytesAfterConversion) {
  const TBytes file =
      TPSDBuilder(3, 1, 2, 16, 3)
          .Merged({Words({0x1234, 0xFF00}), Words({0x5678, 0x0080}), Words({0x9ABC, 0x8000})}, 1)
          .Build();
  const TPSDReadResult native = ReadPSD(file, {.native = true});
  ASSERT_EQ(native.bitmap->PixelFormat(), pf48RGB);
  uint16_t words[6];
  // The native words compare as integers, so they are held in host order, and pixel 1 starts at
  // word 3.
  std::memcpy(words, native.bitmap->GetScanLine(0), sizeof words);
  EXPECT_EQ(words[0], 0x1234);
  EXPECT_EQ(words[1], 0x5678);
  EXPECT_EQ(words[2], 0x9ABC);
  EXPECT_EQ(words[5], 0x8000);

  const TPSDReadResult rgb = ReadPSD(file);
  ASSERT_EQ(rgb.bitmap->PixelFormat(), pf24RGB);
  EXPECT_EQ(Pixel24(*rgb.bitmap, 0, 0), (TRGB{0x9A, 0x56, 0x12}));
  // Conversion takes each word's high byte: red 0xFF00, green 0x0080 and blue 0x8000 give FF, 00,
  // 80.
  EXPECT_EQ(Pixel24(*rgb.bitmap, 1, 0), (TRGB{0x80, 0x00, 0xFF}));
}

// Modes 1 (grey), 8 (duotone) and 7 (multichannel) each have one channel and decode to grey. At 16
// bits the high byte is kept, so 0xFE01 gives 0xFE. Mode 7 is only tried at depth 8.
TEST(PSDDecode, GrayAndDuotoneAtEightAndSixteenBits) {
  struct TCase {
    int mode, depth;
    TBytes plane;
    TImgPixelFormat native;
    uint8_t gray;
  } cases[] = {
      {1, 8, Plane({0x77}), pf8g, 0x77}, {1, 16, Words({0x1234}), pf16g, 0x12},
      {8, 8, Plane({0x40}), pf8g, 0x40}, {8, 16, Words({0xFE01}), pf16g, 0xFE},
      {7, 8, Plane({0x33}), pf8g, 0x33},
  };
  for (const TCase& c : cases) {
    const TBytes file = TPSDBuilder(1, 1, 1, c.depth, c.mode).Merged({c.plane}, 0).Build();
    EXPECT_EQ(ReadPSD(file, {.native = true}).bitmap->PixelFormat(), c.native) << c.mode;
    const TPSDReadResult rgb = ReadPSD(file);
    EXPECT_EQ(Pixel24(*rgb.bitmap, 0, 0), (TRGB{c.gray, c.gray, c.gray}))
        << c.mode << "/" << c.depth;
  }
}

TEST(PSDDecode, GraySecondChannelIsAlphaAtBothDepths) {
  const TPSDReadResult eight =
      ReadPSD(TPSDBuilder(2, 1, 1, 8, 1).Merged({Plane({9}), Plane({77})}, 0).Build());
  EXPECT_EQ(eight.bitmap->AlphaChannel().GetScanLine(0)[0], 77);
  const TPSDReadResult sixteen =
      ReadPSD(TPSDBuilder(2, 1, 1, 16, 1).Merged({Words({9}), Words({0xAB01})}, 0).Build());
  // At 16 bits the alpha is the high byte of 0xAB01.
  EXPECT_EQ(sixteen.bitmap->AlphaChannel().GetScanLine(0)[0], 0xAB);
}

TEST(PSDDecode, CmykIsHeldInvertedAndConvertedThroughTheProfile) {
  // File bytes are 255 minus the ink: all 255 is paper white, (0, 0, 0, 255) full cyan,
  // magenta and yellow without black.
  const TBytes file =
      TPSDBuilder(4, 1, 2, 8, 4)
          .Merged({Plane({255, 0}), Plane({255, 255}), Plane({255, 255}), Plane({255, 255})}, 0)
          .Build();
  const TPSDReadResult native = ReadPSD(file, {.native = true});
  ASSERT_EQ(native.bitmap->PixelFormat(), pfCMYK);
  const uint8_t* px = native.bitmap->GetScanLine(0);
  // Native samples equal the file bytes, four per pixel, so pixel 1 starts at px[4] with cyan byte
  // 0 and magenta 255.
  EXPECT_EQ(px[4], 0);
  EXPECT_EQ(px[5], 255);

  const TPSDReadResult rgb = ReadPSD(file);
  ASSERT_EQ(rgb.bitmap->PixelFormat(), pf24RGB);
  // The profile conversion is only bounded: paper stays light, and full cyan has little red and
  // more blue.
  const TRGB paper = Pixel24(*rgb.bitmap, 0, 0);
  EXPECT_GT(paper.r, 200);
  EXPECT_GT(paper.g, 200);
  EXPECT_GT(paper.b, 200);
  const TRGB cyan = Pixel24(*rgb.bitmap, 1, 0);
  EXPECT_LT(cyan.r, 100);
  EXPECT_GT(cyan.b, 100);
}

TEST(PSDDecode, SixteenBitCmykKeepsHighBytes) {
  const TBytes file =
      TPSDBuilder(4, 1, 1, 16, 4)
          .Merged({Words({0x12FF}), Words({0x3400}), Words({0x56AA}), Words({0x7801})}, 0)
          .Build();
  const TPSDReadResult native = ReadPSD(file, {.native = true});
  ASSERT_EQ(native.bitmap->PixelFormat(), pfCMYK);
  const uint8_t* px = native.bitmap->GetScanLine(0);
  // Each native byte is the high byte of its word, so the low bytes FF, 00, AA and 01 are dropped.
  EXPECT_EQ(px[0], 0x12);
  EXPECT_EQ(px[1], 0x34);
  EXPECT_EQ(px[2], 0x56);
  EXPECT_EQ(px[3], 0x78);
}

TEST(PSDDecode, LabOffsetsBecomeSignedAndWhiteStaysWhite) {
  for (int depth : {8, 16}) {
    const TBytes file =
        depth == 8
            ? TPSDBuilder(3, 1, 2, 8, 9)
                  .Merged({Plane({255, 0}), Plane({128, 0}), Plane({128, 255})}, 1)
                  .Build()
            : TPSDBuilder(3, 1, 2, 16, 9)
                  .Merged({Words({0xFFFF, 0}), Words({0x8000, 0}), Words({0x8000, 0xFFFF})}, 1)
                  .Build();
    const TPSDReadResult native = ReadPSD(file, {.native = true});
    ASSERT_EQ(native.bitmap->PixelFormat(), pfCIELab) << depth;
    const uint8_t* px = native.bitmap->GetScanLine(0);
    // Pixel 0 has L at its maximum, with a and b at their midpoint (128 at 8 bits, 0x8000 at 16),
    // which both become 0.
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[1], 0);
    EXPECT_EQ(px[2], 0);
    EXPECT_EQ(px[4], 0x80);  // 0 - 128: a = -128
    EXPECT_EQ(px[5], 0x7F);  // 255 - 128: b = 127

    const TRGB white = Pixel24(*ReadPSD(file).bitmap, 0, 0);
    EXPECT_GE(white.r, 250) << depth;
    EXPECT_GE(white.g, 250) << depth;
    EXPECT_GE(white.b, 250) << depth;
  }
}

TEST(PSDDecode, BitmapModeIsInvertedAndStaysOneBit) {
  // 10 pixels: two bytes per row; pixels 8 and 9 come from the second byte.
  const TBytes file =
      TPSDBuilder(1, 2, 10, 1, 0).Merged({Plane({0x00, 0x40, 0xFF, 0x80})}, 1).Build();
  const TPSDReadResult read = ReadPSD(file);
  ASSERT_EQ(read.bitmap->PixelFormat(), pf1g);
  // Bits are inverted, so a set bit is white. The file's 0x40 becomes 0xBF, whose top two bits
  // give 0x80: pixel 8 white, pixel 9 black.
  const uint8_t* row0 = read.bitmap->GetScanLine(0);
  const uint8_t* row1 = read.bitmap->GetScanLine(1);
  EXPECT_EQ(row0[0], 0xFF);         // file 0x00: eight white pixels
  EXPECT_EQ(row0[1] & 0xC0, 0x80);  // pixel 9 black
  EXPECT_EQ(row1[0], 0x00);
  EXPECT_EQ(row1[1] & 0xC0, 0x40);  // pixel 8 black
}

TEST(PSDDecode, IndexedPaletteAndTransparentIndex) {
  std::vector<std::array<uint8_t, 3>> colors(256, {0, 0, 0});
  colors[5] = {200, 100, 50};
  colors[7] = {1, 2, 3};
  TPSDBuilder builder(1, 1, 3, 8, 2);
  builder.ColorTable(colors).Merged({Plane({5, 7, 5})}, 1);
  const TPSDReadResult opaque = ReadPSD(builder.Build(), {.native = true});
  ASSERT_EQ(opaque.bitmap->PixelFormat(), pf8p);
  // GetPalette also lists blue first, so table entry (200, 100, 50) reads back as {50, 100, 200}.
  EXPECT_EQ(opaque.bitmap->GetPalette(5), (TRGB{50, 100, 200}));
  EXPECT_FALSE(opaque.bitmap->HasAlphaChannel());

  // Resource 1047 holds the big-endian index 5. With it the image converts to 24-bit RGB, both
  // index-5 pixels get alpha 0 and the index-7 pixel gets 255.
  builder.Resource(1047, {0, 5});
  const TPSDReadResult read = ReadPSD(builder.Build());
  ASSERT_EQ(read.bitmap->PixelFormat(), pf24RGB);
  EXPECT_EQ(Pixel24(*read.bitmap, 0, 0), (TRGB{50, 100, 200}));
  EXPECT_EQ(Pixel24(*read.bitmap, 1, 0), (TRGB{3, 2, 1}));
  ASSERT_TRUE(read.bitmap->HasAlphaChannel());
  const uint8_t* alpha = read.bitmap->AlphaChannel().GetScanLine(0);
  EXPECT_EQ(alpha[0], 0);
  EXPECT_EQ(alpha[1], 255);
  EXPECT_EQ(alpha[2], 0);
}

TEST(PSDDecode, IndexedWithoutColourTableIsAGreyRamp) {
  // Colour mode data of any length but 768 (here none, 767 or 769) gives a grey ramp, so index 200
  // shows as (200, 200, 200).
  for (const TBytes& modeData : {TBytes{}, TBytes(767, 9), TBytes(769, 9)}) {
    const TPSDReadResult read = ReadPSD(
        TPSDBuilder(1, 1, 2, 8, 2).ColorModeData(modeData).Merged({Plane({0, 200})}, 0).Build());
    EXPECT_EQ(Pixel24(*read.bitmap, 0, 0), (TRGB{0, 0, 0})) << modeData.size();
    EXPECT_EQ(Pixel24(*read.bitmap, 1, 0), (TRGB{200, 200, 200})) << modeData.size();
  }
}

TEST(PSDDecode, PairsWithoutAFormatLeaveTheBitmapUntouched) {
  struct TCase {
    const char* what;
    int mode, depth;
  } cases[] = {
      {"16-bit multichannel", 7, 16}, {"depth 4", 3, 4}, {"duotone at depth 1", 8, 1},
      {"16-bit indexed", 2, 16},      {"mode 5", 5, 8},  {"bitmap at depth 8", 0, 8},
  };
  // The prefilled bitmap is 24-bit and three pixels wide, with 0xAB at (2, 2). With no format for
  // the pair, nothing is decoded and nothing aborts, so the prefill must survive.
  for (const TCase& c : cases) {
    TPSDBuilder builder(1, 2, 2, c.depth, c.mode);
    // RowBytes follows depth: (2 × 4 + 7) / 8 = 1 byte at depth 4 and 4 bytes at depth 16, so each
    // plane holds exactly two rows.
    builder.Merged({TBytes(static_cast<size_t>(builder.RowBytes()) * 2, 0x55)}, 0);
    const TPSDReadResult read = ReadPSD(builder.Build(), {.prefill = 0xAB});
    EXPECT_FALSE(read.aborted) << c.what;
    ASSERT_EQ(read.bitmap->Width(), 3) << c.what;
    EXPECT_EQ(read.bitmap->PixelFormat(), pf24RGB) << c.what;
    EXPECT_EQ(Pixel24(*read.bitmap, 2, 2), (TRGB{0xAB, 0xAB, 0xAB})) << c.what;
  }
}

TEST(PSDDecode, ZipCompressionGivesAnEmptyImage) {
  // Compressions 2, 3 and the unknown 65535 all give an empty bitmap, not an abort, in both
  // storage locations.
  for (int compression : {2, 3, 65535}) {
    TBigEndianWriter data;
    data.U16(static_cast<uint32_t>(compression)).Raw(TBytes(64, 0x78));
    for (TImgLocation location : {locMemory, locTBitmap}) {
      const TPSDReadResult read =
          ReadPSD(TPSDBuilder(3, 2, 2, 8, 3).MergedBytes(data.bytes).Build(),
                  {.location = location, .prefill = 0xAB});
      EXPECT_TRUE(read.bitmap->IsEmpty()) << compression;
      EXPECT_FALSE(read.aborted) << compression;
    }
  }
}

TEST(PSDDecode, ScreenStorageReceivesTheConvertedImage) {
  // CMYK paper white decoded straight into locTBitmap storage must arrive there converted to
  // 24-bit RGB.
  const TBytes file = TPSDBuilder(4, 1, 1, 8, 4)
                          .Merged({Plane({255}), Plane({255}), Plane({255}), Plane({255})}, 0)
                          .Build();
  const TPSDReadResult read = ReadPSD(file, {.location = locTBitmap});
  ASSERT_EQ(read.bitmap->PixelFormat(), pf24RGB);
  EXPECT_EQ(read.bitmap->Location(), locTBitmap);
  EXPECT_GT(Pixel24(*read.bitmap, 0, 0).g, 200);
}

TEST(PSDDecode, ParametersRoadReadsNoPixels) {
  // Merged data that would be refused if it were looked at.
  const TBytes file = TPSDBuilder(3, 100, 100, 8, 3).MergedBytes({0, 0, 1}).Build();
  const TPSDReadResult read = ReadPSD(file, {.bitmap = false, .layerList = false});
  EXPECT_FALSE(read.aborted);
  EXPECT_EQ(read.params->Width(), 100);
}

}  // namespace
}  // namespace tw::test
