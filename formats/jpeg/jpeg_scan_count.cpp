#include "formats/jpeg/jpeg_scan_count.h"

#include <cstring>
#include <span>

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

// Reads a stream byte by byte through the views it lends, or through a small buffer.
class TByteWalker {
 public:
  explicit TByteWalker(TImgStream& stream) : fStream(stream) {}

  bool Next(uint8_t& byte) {
    if (fAt == fBytes.size() && !Refill()) return false;
    byte = fBytes[fAt++];
    return true;
  }
  // Moves to the next 0xFF byte and takes it; false at the end of the data.
  bool NextFF() {
    for (;;) {
      const void* found = std::memchr(fBytes.data() + fAt, 0xFF, fBytes.size() - fAt);
      if (found != nullptr) {
        fAt = static_cast<size_t>(static_cast<const uint8_t*>(found) - fBytes.data()) + 1;
        return true;
      }
      fAt = fBytes.size();
      if (!Refill()) return false;
    }
  }
  bool Skip(int64_t count) {
    while (count > 0) {
      if (fAt == fBytes.size() && !Refill()) return false;
      const auto step =
          static_cast<size_t>(std::min<int64_t>(count, static_cast<int64_t>(fBytes.size() - fAt)));
      fAt += step;
      count -= static_cast<int64_t>(step);
    }
    return true;
  }

 private:
  bool Refill() {
    fBytes = fStream.ReadView(kChunk);
    if (fBytes.empty()) {
      const int64_t got = fStream.Read(fOwn, sizeof fOwn);
      fBytes = std::span<const uint8_t>(fOwn, static_cast<size_t>(std::max<int64_t>(got, 0)));
    }
    fAt = 0;
    return !fBytes.empty();
  }

  static constexpr int64_t kChunk = 64 << 10;
  TImgStream& fStream;
  std::span<const uint8_t> fBytes;
  size_t fAt = 0;
  uint8_t fOwn[8192];
};

// The code of the next marker: the first byte after a run of 0xFF that is not 0x00 (a
// stuffed data byte). False at the end of the data.
bool NextMarker(TByteWalker& walker, uint8_t& code) {
  for (;;) {
    if (!walker.NextFF()) return false;
    do {
      if (!walker.Next(code)) return false;
    } while (code == 0xFF);
    if (code != 0x00) return true;
  }
}

bool SkipSegment(TByteWalker& walker) {
  uint8_t high = 0, low = 0;
  if (!walker.Next(high) || !walker.Next(low)) return false;
  const int length = (high << 8) | low;
  return walker.Skip(length > 2 ? length - 2 : 0);
}

int CountScans(TByteWalker& walker) {
  uint8_t code = 0;
  if (!walker.Next(code) || code != 0xFF || !walker.Next(code) || code != kSOI) return 0;
  bool progressive = false;
  int scans = 0;
  while (NextMarker(walker, code)) {
    if (code == kEOI) break;
    if (HasNoSegment(code)) continue;
    if (IsOtherFrame(code)) return 0;
    if (IsProgressiveFrame(code)) progressive = true;
    if (code == kSOS) {
      if (!progressive) return 0;
      ++scans;
    }
    if (!SkipSegment(walker)) break;
  }
  return progressive ? scans : 0;
}

}  // namespace

int CountProgressiveScans(TImgStream& stream) {
  const int64_t start = stream.Position();
  int scans = 0;
  {
    TByteWalker walker(stream);
    scans = CountScans(walker);
  }
  stream.SetPosition(start);
  return scans;
}

}  // namespace tw
