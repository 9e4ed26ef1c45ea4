// The orientation transform that turns stored images upright.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "formats/exif/orientation.h"

namespace tw {
namespace {

// A 3 x 2 image whose pixel (x, y) holds the value 1 + x + 3 y:
//   1 2 3
//   4 5 6
void Fill8(TImgBitmap& bitmap) {
  // Allocate with pf8g gives one byte per pixel, so scan-line index x is pixel x. ASSERT_TRUE in
  // this void helper only returns from Fill8, so the calling test goes on with whatever was
  // allocated.
  ASSERT_TRUE(bitmap.Allocate(3, 2, pf8g));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) bitmap.GetScanLine(y)[x] = static_cast<uint8_t>(1 + x + 3 * y);
}

// Returns the rows as ints, so the bitmap's shape is part of the comparison: a 2 x 3 result never
// equals a 3 x 2 one, even with the same values.
std::vector<std::vector<int>> Rows8(const TImgBitmap& bitmap) {
  std::vector<std::vector<int>> rows;
  for (int y = 0; y < bitmap.Height(); ++y) {
    rows.emplace_back();
    for (int x = 0; x < bitmap.Width(); ++x) rows.back().push_back(bitmap.GetScanLine(y)[x]);
  }
  return rows;
}

using TRows = std::vector<std::vector<int>>;

TEST(Orientation, EveryCodeOnGray) {
  // Codes 5 to 8 swap width and height. For code 6 (clockwise), new row 0 is old column 0 read
  // bottom to top, which gives 4 then 1. Codes 9 and 0 lie outside 1..8: the image stays as it is
  // and the call still returns true.
  const std::pair<int, TRows> cases[] = {
      {1, {{1, 2, 3}, {4, 5, 6}}},   {2, {{3, 2, 1}, {6, 5, 4}}},   {3, {{6, 5, 4}, {3, 2, 1}}},
      {4, {{4, 5, 6}, {1, 2, 3}}},   {5, {{1, 4}, {2, 5}, {3, 6}}},  // transpose
      {6, {{4, 1}, {5, 2}, {6, 3}}},                                 // clockwise
      {7, {{6, 3}, {5, 2}, {4, 1}}},                                 // transverse
      {8, {{3, 6}, {2, 5}, {1, 4}}},                                 // anticlockwise
      {9, {{1, 2, 3}, {4, 5, 6}}},   {0, {{1, 2, 3}, {4, 5, 6}}},
  };
  for (const auto& [code, expected] : cases) {
    TImgBitmap bitmap(locMemory);
    Fill8(bitmap);
    EXPECT_TRUE(TransformByOrientation(bitmap, code));
    EXPECT_EQ(Rows8(bitmap), expected) << code;
  }
}

TEST(Orientation, RGBPixelsMoveWhole) {
  TImgBitmap bitmap(locMemory);
  ASSERT_TRUE(bitmap.Allocate(2, 1, pf24RGB));
  uint8_t* row = bitmap.GetScanLine(0);
  const uint8_t start[] = {1, 2, 3, 4, 5, 6};
  std::copy(std::begin(start), std::end(start), row);
  // The 2 x 1 RGB image turned clockwise becomes 1 x 2. Each three-byte pixel moves whole and
  // keeps its byte order, so bytes 1,2,3 form row 0 and bytes 4,5,6 form row 1.
  ASSERT_TRUE(TransformByOrientation(bitmap, 6));
  ASSERT_EQ(bitmap.Width(), 1);
  ASSERT_EQ(bitmap.Height(), 2);
  EXPECT_EQ(std::vector<uint8_t>(bitmap.GetScanLine(0), bitmap.GetScanLine(0) + 3),
            (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(std::vector<uint8_t>(bitmap.GetScanLine(1), bitmap.GetScanLine(1) + 3),
            (std::vector<uint8_t>{4, 5, 6}));
}

TEST(Orientation, BilevelBitsMove) {
  // 10 x 1, only pixel 0 set; turned anticlockwise it is the bottom pixel of a 1 x 10 column.
  TImgBitmap bitmap(locMemory);
  ASSERT_TRUE(bitmap.Allocate(10, 1, pf1g));
  bitmap.GetScanLine(0)[0] = 0x80;
  ASSERT_TRUE(TransformByOrientation(bitmap, 8));
  ASSERT_EQ(bitmap.Width(), 1);
  ASSERT_EQ(bitmap.Height(), 10);
  // pf1g packs eight pixels per byte, most significant bit first, so bit 0x80 of byte 0 is the
  // row's pixel 0.
  for (int y = 0; y < 9; ++y) EXPECT_EQ(bitmap.GetScanLine(y)[0] & 0x80, 0) << y;
  EXPECT_EQ(bitmap.GetScanLine(9)[0] & 0x80, 0x80);

  TImgBitmap mirrored(locMemory);
  ASSERT_TRUE(mirrored.Allocate(10, 1, pf1g));
  mirrored.GetScanLine(0)[0] = 0x80;
  ASSERT_TRUE(TransformByOrientation(mirrored, 2));
  // Mirroring with code 2 moves pixel 0 to pixel 9, which is byte 1, bit 0x40 (9 = 8 + 1). That
  // leaves byte 0 all clear.
  EXPECT_EQ(mirrored.GetScanLine(0)[0], 0);
  EXPECT_EQ(mirrored.GetScanLine(0)[1] & 0x40, 0x40);  // pixel 9
}

TEST(Orientation, AlphaChannelFollows) {
  TImgBitmap bitmap(locMemory);
  Fill8(bitmap);
  TImgBitmap& alpha = bitmap.AlphaChannel();
  alpha.GetScanLine(0)[0] = 7;
  // The alpha plane turns with the image. Its 3 x 2 plane becomes 2 x 3, and the value at (0,0)
  // lands at (1,0), just as gray pixel 1 does for code 6.
  ASSERT_TRUE(TransformByOrientation(bitmap, 6));
  ASSERT_TRUE(bitmap.HasAlphaChannel());
  EXPECT_EQ(bitmap.AlphaChannel().Width(), 2);
  EXPECT_EQ(bitmap.AlphaChannel().GetScanLine(0)[1], 7);
}

TEST(Orientation, EmptyBitmapIsLeftAlone) {
  TImgBitmap bitmap(locMemory);
  // A bitmap that was never allocated counts as success and stays empty.
  EXPECT_TRUE(TransformByOrientation(bitmap, 6));
  EXPECT_TRUE(bitmap.IsEmpty());
}

}  // namespace
}  // namespace tw
