// Test and benchmark helper: hand-made JPEG files whose headers claim far more work than their
// data can justify, as a hostile sender would make them, small enough to build in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tw::test {

// A progressive JPEG with one-symbol Huffman tables (every code is one bit): a DC scan over
// all components whose data codes DcBytes x 8 blocks (all of them when DcBytes is large
// enough), then AcScans scans of one component each (taking the components in turn) made of
// the longest end-of-block runs, each covering the whole component. Components are sampled
// 1x1; one component is grey, three are YCbCr.
struct THostileProgressiveJpeg {
  int Width = 0;
  int Height = 0;
  int Components = 1;
  size_t DcBytes = 0;
  int AcScans = 0;
};
std::vector<uint8_t> MakeHostileProgressiveJpeg(const THostileProgressiveJpeg& spec);

// The DC data that codes every block of the picture (one bit each).
size_t FullDcBytes(int width, int height, int components);

// A baseline JPEG (grey, or YCbCr sampled 1x1, all components in one scan) with the same
// one-bit tables: dataBytes of coded data, each byte coding four blocks (a DC difference of 0
// and an end of block, one bit each).
std::vector<uint8_t> MakeHostileBaselineJpeg(int width, int height, int components,
                                             size_t dataBytes);
// The data that codes every block of such a picture.
size_t BaselineDataBytes(int width, int height, int components);

// The hostile JPEG files of the benchmark and the tests:
// 1 MB progressive 65500 x 7800 in three components whose DC data codes a small part of the
// blocks and whose other scans are end-of-block runs; its coefficients alone would take 3 GB.
std::vector<uint8_t> EobRunFloodJpeg();
// Progressive grey 65500 x 4000 whose DC scan codes every block honestly, followed by 498
// scans of end-of-block runs: each a sweep over 4 million blocks.
std::vector<uint8_t> ManySweepsJpeg();
// About 40 KB, 3000 scans over a 1024 x 768 grey picture: more scans than the decoder takes.
std::vector<uint8_t> ScanPileJpeg();
// A baseline grey JPEG of 65500 x 65500 whose one scan holds 100 bytes of data.
std::vector<uint8_t> TinyHugeBaselineJpeg();

}  // namespace tw::test
