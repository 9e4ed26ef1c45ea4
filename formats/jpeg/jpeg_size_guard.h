// Refuses JPEG headers that claim far more pixels than their data could ever encode, so a
// tiny hostile file cannot keep the decoder filling gigapixels of missing rows.
#pragma once

#include <cstdint>

namespace tw {

// Any image up to this many pixels is decoded, whatever its data size (a badly truncated
// photo still shows what arrived; the cost stays well under a second).
inline constexpr uint64_t kJpegAlwaysDecodedPixels = uint64_t{1} << 26;  // 64 Mi pixels
// Densest coding a real file reaches: sequential Huffman data needs at least 2 bits per
// 8x8 block (shortest DC code plus end of block), i.e. 256 pixels per byte; progressive data
// with DC-only scans 1 bit per block. Four times the sequential figure leaves headroom.
inline constexpr uint64_t kJpegMaxPixelsPerByte = 1024;

// True when width x height pixels may be decoded from dataBytes bytes of JPEG data.
// Larger images need at least one byte per kJpegMaxPixelsPerByte pixels; arithmetic-coded
// or scan-less files beyond that density are refused.
bool JpegSizeIsPlausible(uint64_t width, uint64_t height, uint64_t dataBytes);

}  // namespace tw
