/*
 * Counts the start-of-scan markers of a progressive JPEG. It walks the marker segments from SOI
 * and gives 0 when any non-progressive frame header appears, or when a scan comes before a
 * progressive one.
 */
#include "formats/jpeg/jpeg_scan_count.h"

#include "formats/jpeg/jpeg_byte_walker.h"

namespace tw {
namespace {

constexpr uint8_t kSOI = 0xD8, kEOI = 0xD9, kSOS = 0xDA, kTEM = 0x01;

bool IsProgressiveFrame(uint8_t code) {
  return code == 0xC2 || code == 0xC6 || code == 0xCA || code == 0xCE;
}
bool IsOtherFrame(uint8_t code) {
  return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC &&
         !IsProgressiveFrame(code);
}
// Codes the decoder takes without a length: restart markers, TEM and SOI (which it refuses
// after the first, ending the read anyway).
bool HasNoSegment(uint8_t code) {
  return code == kTEM || (code >= 0xD0 && code <= kSOI);
}

int CountScans(TJpegByteWalker& walker) {
  uint8_t code = 0;
  if (!walker.Next(code) || code != 0xFF || !walker.Next(code) || code != kSOI) return 0;
  bool progressive = false;
  int scans = 0;
  while (NextJpegMarker(walker, code)) {
    if (code == kEOI) break;
    if (HasNoSegment(code)) continue;
    if (IsOtherFrame(code)) return 0;
    if (IsProgressiveFrame(code)) progressive = true;
    if (code == kSOS) {
      // A scan before any progressive frame header means the file is not progressive, so nothing
      // is counted.
      if (!progressive) return 0;
      ++scans;
    }
    // A segment cut off by the end of data ends the walk but keeps the scans already counted.
    if (!SkipJpegSegment(walker)) break;
  }
  return progressive ? scans : 0;
}

}  // namespace

int CountProgressiveScans(TImgStream& stream) {
  const int64_t start = stream.Position();
  int scans = 0;
  {
    TJpegByteWalker walker(stream);
    scans = CountScans(walker);
  }
  stream.SetPosition(start);
  return scans;
}

}  // namespace tw
