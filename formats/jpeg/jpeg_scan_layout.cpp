#include "formats/jpeg/jpeg_scan_layout.h"

#include <array>

#include "formats/jpeg/jpeg_byte_walker.h"

namespace tw {
namespace {

constexpr uint8_t kSOI = 0xD8, kEOI = 0xD9, kSOS = 0xDA, kTEM = 0x01;

bool IsRestart(uint8_t code) {
  return code >= 0xD0 && code <= 0xD7;
}

// Reads the scan header after an SOS code; false when it is too short to be one.
bool ReadScanHeader(TJpegByteWalker& walker, TJpegScan& scan) {
  uint8_t high = 0, low = 0;
  if (!walker.Next(high) || !walker.Next(low)) return false;
  const int length = ((high << 8) | low) - 2;
  std::array<uint8_t, 1 + 2 * 4 + 3> header{};
  uint8_t count = 0;
  if (length < 1 || !walker.Next(count) || count < 1 || count > 4) return false;
  const int used = 1 + 2 * count + 3;
  if (length < used) return false;
  for (int i = 1; i < used; ++i)
    if (!walker.Next(header[static_cast<size_t>(i)])) return false;
  for (int c = 0; c < count; ++c)
    scan.ComponentIds.push_back(header[1 + 2 * static_cast<size_t>(c)]);
  const size_t tail = 1 + 2 * static_cast<size_t>(count);
  scan.SpectralStart = header[tail];
  scan.SpectralEnd = header[tail + 1];
  scan.ApproxHigh = header[tail + 2] >> 4;
  scan.ApproxLow = header[tail + 2] & 0x0F;
  return walker.Skip(length - used);
}

// Measures the coded data of a scan; code receives the marker that ends it. False when the
// data ends first.
bool MeasureScanData(TJpegByteWalker& walker, TJpegScan& scan, uint8_t& code) {
  const uint64_t start = walker.Taken();
  for (;;) {
    if (!NextJpegMarker(walker, code)) {
      scan.DataBytes = walker.Taken() - start;
      return false;
    }
    if (!IsRestart(code)) break;
  }
  scan.DataBytes = walker.Taken() - start - 2;
  return true;
}

void WalkScans(TJpegByteWalker& walker, size_t maxScans, TJpegScanLayout& layout) {
  uint8_t code = 0;
  if (!walker.Next(code) || code != 0xFF || !walker.Next(code) || code != kSOI) return;
  bool haveMarker = NextJpegMarker(walker, code);
  while (haveMarker && code != kEOI) {
    if (code == kSOS) {
      if (layout.Scans.size() == maxScans) {
        layout.MoreScans = true;
        return;
      }
      TJpegScan scan;
      if (!ReadScanHeader(walker, scan)) return;
      haveMarker = MeasureScanData(walker, scan, code);
      layout.Scans.push_back(std::move(scan));
      continue;
    }
    // Restart markers outside a scan, TEM and SOI carry no length.
    const bool segment = code != kTEM && !(code >= 0xD0 && code <= kSOI);
    if (segment && !SkipJpegSegment(walker)) return;
    haveMarker = NextJpegMarker(walker, code);
  }
}

}  // namespace

TJpegScanLayout ReadJpegScanLayout(TImgStream& stream, size_t maxScans) {
  const int64_t start = stream.Position();
  TJpegScanLayout layout;
  {
    TJpegByteWalker walker(stream);
    WalkScans(walker, maxScans, layout);
  }
  stream.SetPosition(start);
  return layout;
}

}  // namespace tw
