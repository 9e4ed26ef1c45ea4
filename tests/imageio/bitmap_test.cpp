/*
 * Exercises TImgBitmap, which owns a pixel buffer whose rows are padded to whole 4-byte words and
 * stored bottom-up in memory, plus an alpha plane built on demand. Allocate sets shape and format
 * and keeps pixels only when nothing changes, while the screen location locTBitmap narrows or
 * refuses some formats. Resize, Assign, TakeOver and RemoveAlphaChannel are checked for what they
 * carry over: pixels, palette and alpha.
 */
#include "imageio/bitmap.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

// Each row rounds up to a multiple of four bytes: one 24-bit pixel is 3 bytes, giving 4; 33
// one-bit pixels need 5 bytes, giving 8; two 48-bit pixels are exactly 12.
TEST(Bitmap, RowLengthsArePaddedToWholeWords) {
  struct TCase {
    int width;
    TImgPixelFormat format;
    int64_t rowLen;
  };
  const TCase cases[] = {{1, pf24RGB, 4},  {5, pf1g, 4},    {33, pf1g, 8},  {3, pf8g, 4},
                         {2, pf48RGB, 12}, {7, pfCMYK, 28}, {0, pf24RGB, 0}};
  for (const TCase& c : cases) {
    TImgBitmap bitmap(locMemory);
    ASSERT_TRUE(bitmap.Allocate(c.width, 3, c.format));
    EXPECT_EQ(bitmap.RowLen(), c.rowLen) << "width " << c.width << " format " << c.format;
  }
}

// A repeat Allocate with the same width, height and format leaves the buffer alone, while a height
// of 5 brings a fresh, zeroed buffer.
TEST(Bitmap, AllocatingTheSameShapeAgainKeepsThePixels) {
  TImgBitmap bitmap(locMemory);
  ASSERT_TRUE(bitmap.Allocate(4, 4, pf24RGB));
  bitmap.GetScanLine(2)[5] = 77;
  ASSERT_TRUE(bitmap.Allocate(4, 4, pf24RGB));
  EXPECT_EQ(bitmap.GetScanLine(2)[5], 77);
  ASSERT_TRUE(bitmap.Allocate(4, 5, pf24RGB));
  EXPECT_EQ(bitmap.GetScanLine(2)[5], 0) << "a new shape starts zeroed";
}

// Row 0 sits at the highest address and each later row one RowLen lower, so row 3 of four starts
// the buffer; rows outside 0..3 give nullptr.
TEST(Bitmap, MemoryRowsAreStoredBottomUp) {
  TImgBitmap bitmap(locMemory);
  ASSERT_TRUE(bitmap.Allocate(3, 4, pf24RGB));
  EXPECT_EQ(bitmap.GetScanLine(0) - bitmap.GetScanLine(1), bitmap.RowLen());
  EXPECT_EQ(bitmap.GetScanLine(0), bitmap.GetScanLine(3) + 3 * bitmap.RowLen());
  EXPECT_EQ(bitmap.GetScanLine(-1), nullptr);
  EXPECT_EQ(bitmap.GetScanLine(4), nullptr);
}

// On the screen location 16-bit gray is kept as 8-bit gray, so five pixels need 5 bytes, padded to
// 8.
TEST(Bitmap, ScreenLocationLimitsTheFormats) {
  TImgBitmap gray16(locTBitmap);
  ASSERT_TRUE(gray16.Allocate(5, 5, pf16g));
  EXPECT_EQ(gray16.PixelFormat(), pf8g);
  EXPECT_EQ(gray16.RowLen(), 8);

  for (TImgPixelFormat refused : {pfCMYK, pf48RGB, pfCIELab, pf32f}) {
    TImgBitmap bitmap(locTBitmap);
    EXPECT_FALSE(bitmap.Allocate(5, 5, refused));
    EXPECT_TRUE(bitmap.IsEmpty());
    EXPECT_EQ(bitmap.Width(), 0);
  }
  TImgBitmap memory(locMemory);
  EXPECT_TRUE(memory.Allocate(5, 5, pfCMYK));
}

// 0x7FFFFFFF pixels of 6 bytes times 0x7FFFFFFF rows is about 2.8e19 bytes, beyond the int64
// range, so the size must be refused before any product wraps.
TEST(Bitmap, HugeShapesFailInsteadOfOverflowing) {
  TImgBitmap bitmap(locTBitmap);
  EXPECT_FALSE(bitmap.Allocate(0x7FFFFFFF, 0x7FFFFFFF, pf48RGB));
  EXPECT_TRUE(bitmap.IsEmpty());
}

// AlphaChannel() builds the plane on first use as fully opaque 8-bit gray in memory, even when its
// owner lives on the screen location.
TEST(Bitmap, AlphaChannelStartsOpaqueAndFollowsResize) {
  TImgBitmap bitmap(locTBitmap);
  ASSERT_TRUE(bitmap.Allocate(4, 3, pf24RGB));
  EXPECT_FALSE(bitmap.HasAlphaChannel());
  TImgBitmap& alpha = bitmap.AlphaChannel();
  EXPECT_EQ(alpha.PixelFormat(), pf8g);
  EXPECT_EQ(alpha.Location(), locMemory);
  EXPECT_EQ(alpha.GetScanLine(2)[3], 255);
  bitmap.GetScanLine(0)[0] = 9;
  // Resize keeps pixels where they were, zero-fills the new columns and resizes the alpha plane
  // along with the picture.
  ASSERT_TRUE(bitmap.Resize(6, 2));
  EXPECT_EQ(bitmap.Width(), 6);
  EXPECT_EQ(bitmap.GetScanLine(0)[0], 9);
  EXPECT_EQ(bitmap.GetScanLine(0)[3 * 5], 0);
  ASSERT_TRUE(bitmap.HasAlphaChannel());
  EXPECT_EQ(bitmap.AlphaChannel().Width(), 6);
  bitmap.RemoveAlphaChannel(false);
  EXPECT_FALSE(bitmap.HasAlphaChannel());
}

// Alpha 128 moves each channel halfway towards the pixel from the background: red 0 + 200 * 128 *
// 1024 >> 18 = 100, green 50.
TEST(Bitmap, MergingAlphaBlendsOverTheBackground) {
  TImgBitmap bitmap(locMemory);
  ASSERT_TRUE(bitmap.Allocate(1, 1, pf24RGB));
  uint8_t* px = bitmap.GetScanLine(0);
  px[0] = 200, px[1] = 100, px[2] = 0;
  bitmap.AlphaChannel().GetScanLine(0)[0] = 128;
  bitmap.RemoveAlphaChannel(true, TRGB{0, 0, 255});
  EXPECT_EQ(px[0], 100);
  EXPECT_EQ(px[1], 50);
  EXPECT_EQ(px[2], 127);  // 255 + ((0 - 255) * 128 * 1024 >> 18), shifted arithmetically
}

TEST(Bitmap, AssignCopiesPixelsPaletteAndAlpha) {
  TImgBitmap source(locMemory);
  ASSERT_TRUE(source.Allocate(2, 2, pf8p));
  source.SetPalette(3, TRGB{1, 2, 3});
  source.GetScanLine(1)[1] = 3;
  source.AlphaChannel().GetScanLine(0)[0] = 7;
  TImgBitmap copy(locMemory);
  copy.Assign(source);
  EXPECT_EQ(copy.PixelFormat(), pf8p);
  EXPECT_EQ(copy.GetScanLine(1)[1], 3);
  EXPECT_EQ(copy.GetPalette(3), (TRGB{1, 2, 3}));
  ASSERT_TRUE(copy.HasAlphaChannel());
  EXPECT_EQ(copy.AlphaChannel().GetScanLine(0)[0], 7);
}

}  // namespace
}  // namespace tw

namespace tw {
namespace {

// TakeOver moves the buffers and empties the source, while the target keeps its own location and
// its format limits.
TEST(Bitmap, TakeOverMovesThePixelsAndKeepsTheScreenLocation) {
  TImgBitmap source(locMemory);
  ASSERT_TRUE(source.Allocate(3, 2, pf24RGB));
  source.GetScanLine(1)[4] = 42;
  source.AlphaChannel().GetScanLine(0)[1] = 9;
  TImgBitmap view(locTBitmap);
  view.TakeOver(source);
  EXPECT_EQ(view.Location(), locTBitmap);
  EXPECT_EQ(view.Width(), 3);
  EXPECT_EQ(view.PixelFormat(), pf24RGB);
  EXPECT_EQ(view.GetScanLine(1)[4], 42);
  ASSERT_TRUE(view.HasAlphaChannel());
  EXPECT_EQ(view.AlphaChannel().GetScanLine(0)[1], 9);
  EXPECT_TRUE(source.IsEmpty());

  TImgBitmap cmyk(locMemory);
  ASSERT_TRUE(cmyk.Allocate(2, 2, pfCMYK));
  view.TakeOver(cmyk);  // the screen location refuses CMYK, as Assign does
  EXPECT_TRUE(view.IsEmpty());
}

}  // namespace
}  // namespace tw
