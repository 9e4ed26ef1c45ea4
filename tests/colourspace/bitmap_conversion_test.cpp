// Changing a bitmap's pixel format to 24-bit: every source format, the alpha channel, and
// CMYK through the profile exactly as single pixels go.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "colourspace/cielab_to_rgb.h"
#include "colourspace/cmyk_to_rgb.h"
#include "imageio/bitmap.h"
#include "rgb_printer.h"
#include "settings_guard.h"

namespace tw {
namespace {

// A bitmap in memory of `format`, with row y filled from rows[y].
std::unique_ptr<TImgBitmap> MakeBitmap(TImgPixelFormat format, int width,
                                       const std::vector<std::vector<uint8_t>>& rows) {
  auto bitmap = std::make_unique<TImgBitmap>(locMemory);
  EXPECT_TRUE(bitmap->Allocate(width, static_cast<int>(rows.size()), format));
  for (size_t y = 0; y < rows.size(); ++y)
    std::memcpy(bitmap->GetScanLine(static_cast<int>(y)), rows[y].data(), rows[y].size());
  return bitmap;
}

std::vector<TRGB> Pixels(const TImgBitmap& bitmap, int row) {
  const uint8_t* p = bitmap.GetScanLine(row);
  std::vector<TRGB> out;
  for (int x = 0; x < bitmap.Width(); ++x)
    out.push_back(TRGB{p[3 * x], p[3 * x + 1], p[3 * x + 2]});
  return out;
}

TRGB Gray(uint8_t v) {
  return TRGB{v, v, v};
}

TEST(BitmapToRGB24, EverySourceFormat) {
  test::TSettingsGuard guard;
  ImgGlobalSettings().UseCMYKProfile = false;
  const float half = 0.5f, over = 2.0f;
  std::vector<uint8_t> floats(12);
  std::memcpy(&floats[0], &half, 4);
  std::memcpy(&floats[4], &over, 4);
  struct TCase {
    const char* name;
    TImgPixelFormat format;
    std::vector<uint8_t> row;  // three pixels
    std::vector<TRGB> expected;
  };
  const TCase cases[] = {
      {"1-bit", pf1g, {0xA0}, {Gray(255), Gray(0), Gray(255)}},
      {"gray", pf8g, {0, 0x7F, 0xFF}, {Gray(0), Gray(0x7F), Gray(0xFF)}},
      {"gray16", pf16g, {0xFF, 0x12, 0x00, 0x80, 0x34, 0xFF}, {Gray(0x12), Gray(0x80), Gray(0xFF)}},
      {"rgb24", pf24RGB, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}},
      {"float gray", pf32f, floats, {Gray(128), Gray(255), Gray(0)}},
      {"cmyk",
       pfCMYK,
       {255, 255, 255, 255, 200, 100, 50, 128, 0, 0, 0, 0},
       {Gray(255), TRGB{25, 50, 100}, Gray(0)}},
      // words r, g, b little-endian
      {"rgb48",
       pf48RGB,
       {0xFF, 0x12, 0x00, 0x34, 0xAB, 0x56, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 0, 3},
       {TRGB{0x56, 0x34, 0x12}, Gray(0), TRGB{3, 2, 1}}},
      {"lab", pfCIELab, {255, 0, 0, 0, 0, 0, 128, 0, 0}, {Gray(255), Gray(0), Gray(119)}},
      {"rgb32",
       pf32RGB,
       {1, 2, 3, 99, 4, 5, 6, 99, 7, 8, 9, 99},
       {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}},
  };
  for (const TCase& c : cases) {
    auto bitmap = MakeBitmap(c.format, 3, {c.row, c.row});
    bitmap->SetPixelFormat(pf24RGB);
    ASSERT_EQ(bitmap->PixelFormat(), pf24RGB) << c.name;
    ASSERT_EQ(bitmap->Width(), 3) << c.name;
    EXPECT_EQ(Pixels(*bitmap, 0), c.expected) << c.name;
    EXPECT_EQ(Pixels(*bitmap, 1), c.expected) << c.name;
  }
}

TEST(BitmapToRGB24, OneBitRowOfEightPixels) {
  auto bitmap = MakeBitmap(pf1g, 8, {{0x80}});
  bitmap->SetPixelFormat(pf24RGB);
  const std::vector<TRGB> expected = {Gray(255), Gray(0), Gray(0), Gray(0),
                                      Gray(0),   Gray(0), Gray(0), Gray(0)};
  EXPECT_EQ(Pixels(*bitmap, 0), expected);
}

TEST(BitmapToRGB24, PaletteEntriesAreCopied) {
  auto bitmap = MakeBitmap(pf8p, 2, {{0, 200}, {200, 0}});
  bitmap->SetPalette(0, TRGB{1, 2, 3});
  bitmap->SetPalette(200, TRGB{40, 50, 60});
  bitmap->SetPixelFormat(pf24RGB);
  EXPECT_EQ(Pixels(*bitmap, 0), (std::vector<TRGB>{{1, 2, 3}, {40, 50, 60}}));
  EXPECT_EQ(Pixels(*bitmap, 1), (std::vector<TRGB>{{40, 50, 60}, {1, 2, 3}}));
}

TEST(BitmapToRGB24, RowsKeepTheirOrder) {
  auto bitmap = MakeBitmap(pf8g, 1, {{10}, {20}, {30}});
  bitmap->SetPixelFormat(pf24RGB);
  for (int y = 0; y < 3; ++y)
    EXPECT_EQ(Pixels(*bitmap, y)[0], Gray(static_cast<uint8_t>(10 * (y + 1)))) << "row " << y;
}

TEST(BitmapToRGB24, AlphaChannelIsKept) {
  auto bitmap = MakeBitmap(pf8g, 2, {{1, 2}, {3, 4}});
  TImgBitmap& alpha = bitmap->AlphaChannel();
  alpha.GetScanLine(0)[0] = 0;
  alpha.GetScanLine(0)[1] = 77;
  alpha.GetScanLine(1)[1] = 128;
  bitmap->SetPixelFormat(pf24RGB);
  ASSERT_TRUE(bitmap->HasAlphaChannel());
  const TImgBitmap& kept = bitmap->AlphaChannel();
  EXPECT_EQ(kept.GetScanLine(0)[0], 0);
  EXPECT_EQ(kept.GetScanLine(0)[1], 77);
  EXPECT_EQ(kept.GetScanLine(1)[0], 255);
  EXPECT_EQ(kept.GetScanLine(1)[1], 128);
}

TEST(BitmapToRGB24, SizeMismatchLeavesTheBitmapAsAllocated) {
  auto source = MakeBitmap(pf8g, 2, {{9, 9}});
  TImgBitmap target(locMemory);
  ASSERT_TRUE(target.Allocate(3, 1, pf24RGB));
  target.Fill(0x55);
  target.CopyAndConvertFormat(*source);
  EXPECT_EQ(Pixels(target, 0), (std::vector<TRGB>(3, Gray(0x55))));
}

TEST(BitmapToRGB24, CMYKGoesThroughTheProfileLikeSinglePixels) {
  test::TSettingsGuard guard;
  ImgGlobalSettings().UseCMYKProfile = true;
  const int width = 97;
  std::vector<std::vector<uint8_t>> rows(3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < width * 4; ++x) rows[y].push_back(static_cast<uint8_t>(x * 29 + y * 71));
  auto bitmap = MakeBitmap(pfCMYK, width, rows);
  bitmap->SetPixelFormat(pf24RGB);
  for (int y = 0; y < 3; ++y) {
    const std::vector<TRGB> got = Pixels(*bitmap, y);
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = &rows[y][static_cast<size_t>(x) * 4];
      const uint32_t pixel = p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24;
      ASSERT_EQ(got[x], CMYKToRGB(pixel)) << "row " << y << " pixel " << x;
    }
  }
  // And the profile is in use: bare paper is white, but cyan ink is not the formula's cyan.
  EXPECT_NE(CMYKToRGB(0xFFFFFF00u), (TRGB{255, 255, 0}));
}

}  // namespace
}  // namespace tw
