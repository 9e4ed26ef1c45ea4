// Refuses JPEG headers that claim far more pixels than their data could ever encode, so a
// tiny hostile file cannot keep the decoder filling gigapixels of missing rows.
#pragma once

#include <cstdint>

namespace tw {

// Any image up to this many pixels is decoded whatever its data size, so a badly truncated
// photo still shows what arrived (libjpeg fills the rest in well under a second).
inline constexpr uint64_t kJpegAlwaysDecodedPixels = uint64_t{1} << 24;  // 16 Mi pixels
// Densest coding a real file can reach: sequential Huffman data needs at least 2 bits per
// 8x8 block (shortest DC code plus end of block), i.e. 256 pixels per byte; progressive data
// whose scans hold DC only, 1 bit per block. Real photographs stay below 50.
inline constexpr uint64_t kJpegMaxPixelsPerByte = 512;

// True when width x height pixels may be decoded from dataBytes bytes of JPEG data: larger
// images than kJpegAlwaysDecodedPixels need a byte per kJpegMaxPixelsPerByte pixels.
// Arithmetic-coded or scan-less files beyond that density are refused.
bool JpegSizeIsPlausible(uint64_t width, uint64_t height, uint64_t dataBytes);

}  // namespace tw
