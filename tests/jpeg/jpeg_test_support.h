// Helpers of the JPEG reader tests: fixtures, reference pictures, hand-made marker segments
// and one-call reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/jpeg/jpeg_reader.h"
#include "imageio/bitmap.h"
#include "imageio/params.h"

namespace tw::test {

using TBytes = std::vector<uint8_t>;

// The bytes of tests/jpeg/fixtures/<name>.
TBytes JpegFixture(const std::string& name);

// A binary PPM (P6) or PGM (P5) picture: rows of r, g, b (or gray) samples.
struct TPnm {
  int width = 0;
  int height = 0;
  int channels = 0;
  TBytes samples;
};
TPnm PnmFixture(const std::string& name);

// A marker segment: FF, code, big-endian length (payload + 2), payload.
TBytes Segment(uint8_t code, const TBytes& payload);
TBytes Text(const std::string& text);  // the characters, without a terminator
// jpeg with the segments inserted at a byte offset, or right after the start-of-image marker.
TBytes InsertAt(const TBytes& jpeg, size_t offset, const std::vector<TBytes>& segments);
TBytes InsertAfterSoi(const TBytes& jpeg, const std::vector<TBytes>& segments);
// The offset just past the marker segment that starts at `marker` (its FF byte).
size_t SegmentEnd(const TBytes& jpeg, size_t marker);
// Offset of the first marker with this code (the FF byte), or -1.
long FindMarker(const TBytes& jpeg, uint8_t code);

// jpeg with the frame header's height and width replaced.
TBytes WithFrameSize(const TBytes& jpeg, int width, int height);

// One ReadJpegStream call over bytes, with its outcome.
struct TJpegRead {
  TIOParamsVals params;
  TImgBitmap bitmap{locMemory};
  bool aborted = false;
  TFailureStatus failure;  // why the read gave up
  int rows = 0;
};
void RunJpegRead(TJpegRead& read, const TBytes& bytes, const TJpegReadOptions& options = {},
                 const TBytes* tables = nullptr);

// Pixel (x, y) of a pf24RGB bitmap.
TRGB PixelAt(const TImgBitmap& bitmap, int x, int y);

}  // namespace tw::test
