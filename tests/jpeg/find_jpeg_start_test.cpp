/*
 * Checks that FindJpegStart looks for the three bytes FF D8 FF only within a window that starts at
 * the stream's position, returns the match's offset from the stream's start or -1, and puts the
 * position back. The cases show the window's edge: a marker after 149 leading bytes is found, one
 * after 150 is not.
 */
#include "formats/jpeg/find_jpeg_start.h"

#include <gtest/gtest.h>

#include "imageio/img_stream.h"
#include "jpeg/jpeg_test_support.h"

namespace tw::test {
namespace {

TBytes WithPrefix(size_t garbage, const TBytes& tail) {
  // The filler is 0x20, never 0xFF, so it cannot be mistaken for the start of a marker.
  TBytes bytes(garbage, 0x20);
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  return bytes;
}

TEST(FindJpegStart, FindsTheStartWithinTheWindowOnly) {
  const TBytes soi{0xFF, 0xD8, 0xFF, 0xE0};
  struct TCase {
    size_t garbage;
    int64_t expected;
  };
  for (const TCase c : {TCase{0, 0}, TCase{1, 1}, TCase{100, 100}, TCase{149, 149}, TCase{150, -1},
                        TCase{400, -1}}) {
    const TBytes bytes = WithPrefix(c.garbage, soi);
    TImgMemStream stream = TImgMemStream::View(bytes);
    EXPECT_EQ(FindJpegStart(stream), c.expected) << c.garbage << " leading bytes";
    EXPECT_EQ(stream.Position(), 0);
  }
}

// At position 120 the marker is 80 bytes ahead, inside the window, even though 200 bytes from the
// start would be outside it. The result is still the offset from the start, 200.
TEST(FindJpegStart, CountsFromTheStreamPositionAndRestoresIt) {
  const TBytes bytes = WithPrefix(200, TBytes{0xFF, 0xD8, 0xFF});
  TImgMemStream stream = TImgMemStream::View(bytes);
  stream.SetPosition(120);
  EXPECT_EQ(FindJpegStart(stream), 200);
  EXPECT_EQ(stream.Position(), 120);
}

// Two bytes alone, a wrong third byte, no data at all, and a marker whose third byte would be the
// 151st byte all give -1.
TEST(FindJpegStart, NeedsAllThreeBytes) {
  for (const TBytes& bytes : {TBytes{0xFF, 0xD8}, TBytes{0xFF, 0xD8, 0x00}, TBytes{},
                              WithPrefix(148, TBytes{0xFF, 0xD8})}) {
    TImgMemStream stream = TImgMemStream::View(bytes);
    EXPECT_EQ(FindJpegStart(stream), -1) << bytes.size() << " bytes";
  }
}

}  // namespace
}  // namespace tw::test
