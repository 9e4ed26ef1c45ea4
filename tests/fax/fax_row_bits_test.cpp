// Drawing black runs and finding changing elements on bilevel rows, including rows long enough
// for the word-skipping search.
#include "formats/tiff/fax/fax_row_bits.h"

#include <gtest/gtest.h>

#include <vector>

#include "fax/fax_test_encoder.h"

namespace tw {
namespace {

using faxtest::PackRow;
using faxtest::TPixels;

// ClearFaxRowBits blackens pixels by clearing their bits, since a set bit is white; the range is
// half-open and clipped to [0, width), so {13, -4, 40} blackens all 13 pixels, while {13, 10, 10},
// {13, 12, 11} and {13, 20, 30} leave the row as it was.
TEST(FaxRowBits, ClearDrawsExactlyTheRangeClippedToTheRow) {
  struct TCase {
    int width;
    int64_t from, to;
  };
  const TCase cases[] = {{20, 3, 5},   {20, 0, 20},  {20, 7, 9},   {70, 5, 67},
                         {70, 8, 64},  {13, -4, 40}, {13, 10, 10}, {13, 12, 11},
                         {13, 20, 30}, {1, 0, 1},    {100, 1, 99}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " [" << c.from << ", " << c.to << ")");
    // Every byte starts white, and the extra 0xFF byte must come back unchanged, as must the
    // padding bits after the width.
    std::vector<uint8_t> row(FaxRowBytes(c.width) + 1, 0xFF);  // one guard byte
    ClearFaxRowBits(row.data(), c.from, c.to, c.width);
    TPixels expected(static_cast<size_t>(c.width), false);
    for (int64_t x = std::max<int64_t>(c.from, 0); x < std::min<int64_t>(c.to, c.width); ++x) {
      expected[static_cast<size_t>(x)] = true;
    }
    std::vector<uint8_t> want = PackRow(expected);
    want.push_back(0xFF);
    EXPECT_EQ(row, want);
  }
}

// The result is the first pixel at or after start with the asked colour, or the width when none is
// left; a negative start counts from 0, and the white gap from 4 to 150 spans whole words.
TEST(FaxRowBits, FindsThePixelOfAColourAcrossWholeWords) {
  TPixels row(200, false);
  row[3] = true;
  for (int x = 150; x < 170; ++x) row[static_cast<size_t>(x)] = true;
  const std::vector<uint8_t> bytes = PackRow(row);
  struct TCase {
    int64_t start;
    bool black;
    int expected;
  };
  const TCase cases[] = {{0, true, 3},     {3, true, 3},      {4, true, 150},    {-1, true, 3},
                         {0, false, 0},    {3, false, 4},     {150, false, 170}, {151, true, 151},
                         {170, true, 200}, {199, false, 199}, {200, true, 200},  {500, false, 200}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << (c.black ? " black" : " white"));
    EXPECT_EQ(FindFaxRowPixel(bytes.data(), c.start, c.black, 200), c.expected);
  }
}

TEST(FaxRowBits, PaddingBitsNeverCountAsPixels) {
  // 0xE0 keeps pixels 8 to 10 white and makes bits 11 to 15, all padding, black; the search must
  // stop at 11.
  std::vector<uint8_t> row = {0xFF, 0xE0};  // width 11, padding bits black
  EXPECT_EQ(FindFaxRowPixel(row.data(), 0, true, 11), 11);
}

// The flag is the colour at a0: the result is the first change after a0 into the opposite colour,
// or the width, so a0 = 0 with black gives 2, where the black run 0..1 ends.
TEST(FaxRowBits, ChangingElementTurnsToTheColourOppositeA0) {
  const int width = 40;
  TPixels pixels(width, false);
  for (int x : {0, 1, 6, 7, 8, 9, 36}) pixels[static_cast<size_t>(x)] = true;
  const std::vector<uint8_t> reference = PackRow(pixels);
  struct TCase {
    int64_t a0;
    bool black;
    int expected;
  };
  const TCase cases[] = {
      {-1, false, 0},  // a black pixel at 0 follows the imaginary white pixel
      {0, true, 2},   {0, false, 6},   {1, true, 2},   {2, false, 6},   {5, false, 6},
      {6, false, 36},  // inside a black run: its start is no change after a0
      {6, true, 10},  {10, false, 36}, {36, true, 37}, {37, false, 40}, {39, true, 40},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "a0 " << c.a0 << (c.black ? " black" : " white"));
    EXPECT_EQ(FindFaxChangingElement(reference.data(), c.a0, c.black, width), c.expected);
  }
}

}  // namespace
}  // namespace tw
