// Weighs the work a JPEG frame asks of the decoder against the coded data its scans really
// hold, so that a small file claiming a huge picture, or a pile of scans each sweeping the
// whole picture, is refused before anything is allocated or decoded.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/jpeg/jpeg_scan_layout.h"

namespace tw {

struct TJpegFrameComponent {
  int Id = 0;
  int H = 1;  // sampling factors, 1..4
  int V = 1;
};

struct TJpegFrame {
  uint32_t Width = 0;
  uint32_t Height = 0;
  std::vector<TJpegFrameComponent> Components;
  bool Progressive = false;
  bool Arithmetic = false;
};

enum class TJpegDataVerdict {
  kJustified,
  kTooManyScans,    // more scans than any encoder writes
  kTooManyPasses,   // the scans sweep the blocks more often than any encoder makes them
  kScanOverclaims,  // a scan's data cannot code the blocks it covers
  kBlocksNotCoded,  // a component's blocks are not coded by the data of its first scans
};

// Most scans a progressive file may have. Encoders write about ten; each scan is another
// sweep over the whole picture.
inline constexpr int kJpegMaxScans = 500;
// Most sweeps over the blocks of the picture, summed over its scans: each block visited in a
// scan costs the decoder about 10 ns even when an end-of-block run codes it with no data.
// libjpeg's usual progressive script sweeps each block five to six times.
inline constexpr uint64_t kJpegMaxPasses = 16;
// Block sweeps any picture may take whatever its scan script: a picture of up to 16 Mi
// pixels may then sweep its blocks 64 times, in about a fifth of a second.
inline constexpr uint64_t kJpegFreeSweeps = uint64_t{1} << 24;
// How far the blocks a picture claims may outrun what its data can code at the densest coding
// possible. Honest files code every block, and real pictures spend ten or more times the
// fewest bits; the slack keeps a file cut short (the decoder fills what is missing) readable.
inline constexpr uint64_t kJpegTruncationSlack = 4;

// Whether the scans can code the frame's blocks. Pictures of up to kJpegAlwaysDecodedPixels
// are decoded from whatever data they have; only the scan count and sweeps bound them.
TJpegDataVerdict WeighJpegData(const TJpegFrame& frame, const TJpegScanLayout& layout);

// The bytes of the whole-picture coefficient arrays the decoder holds for a frame read in
// several scans (progressive, or components scanned one after another); 0 for a frame it
// decodes row by row.
uint64_t JpegCoefficientBytes(const TJpegFrame& frame, const TJpegScanLayout& layout);

}  // namespace tw
