#include "formats/jpeg/jpeg_scan_count.h"

#include "formats/jpeg/jpeg_segment_scanner.h"

namespace tw {
namespace {

int CountScans(TJpegByteWalker& walker) {
  if (!TakeJpegStartOfImage(walker)) return 0;
  bool progressive = false;
  int scans = 0;
  uint8_t code = 0;
  while (NextJpegMarker(walker, code)) {
    if (code == jpegmarker::kEOI) break;
    if (!JpegMarkerHasSegment(code)) continue;
    if (IsProgressiveJpegFrame(code)) {
      progressive = true;
    } else if (IsJpegFrameHeader(code)) {
      return 0;
    }
    if (code == jpegmarker::kSOS) {
      if (!progressive) return 0;
      ++scans;
    }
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
