// The one scanner over a JPEG's markers and segments that every walk beside the decoder
// uses (the ICC chunk gathering, the scan count and the scan layout), with the one table of
// which marker codes open a segment. Markers are found, and segments passed over, as the
// decoder finds and passes them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "imageio/img_stream.h"

namespace tw {

namespace jpegmarker {

inline constexpr uint8_t kTEM = 0x01;
inline constexpr uint8_t kSOF0 = 0xC0;
inline constexpr uint8_t kDHT = 0xC4;
inline constexpr uint8_t kJPG = 0xC8;
inline constexpr uint8_t kDAC = 0xCC;
inline constexpr uint8_t kSOF15 = 0xCF;
inline constexpr uint8_t kRST0 = 0xD0;
inline constexpr uint8_t kRST7 = 0xD7;
inline constexpr uint8_t kSOI = 0xD8;
inline constexpr uint8_t kEOI = 0xD9;
inline constexpr uint8_t kSOS = 0xDA;
inline constexpr uint8_t kAPP2 = 0xE2;

}  // namespace jpegmarker

// The marker table. Codes that stand alone, with no length after them: TEM, the restart
// markers and SOI (which the decoder refuses after the first, ending the read anyway). Every
// other code opens a segment; 0x00 after 0xFF is a stuffed data byte, not a marker.
inline bool IsJpegRestartMarker(uint8_t code) {
  return code >= jpegmarker::kRST0 && code <= jpegmarker::kRST7;
}
inline bool JpegMarkerHasSegment(uint8_t code) {
  return code != jpegmarker::kTEM && !(code >= jpegmarker::kRST0 && code <= jpegmarker::kSOI);
}
// Start-of-frame headers: SOF0 to SOF15 but for the three codes in that range that are not.
inline bool IsJpegFrameHeader(uint8_t code) {
  return code >= jpegmarker::kSOF0 && code <= jpegmarker::kSOF15 && code != jpegmarker::kDHT &&
         code != jpegmarker::kJPG && code != jpegmarker::kDAC;
}
inline bool IsProgressiveJpegFrame(uint8_t code) {
  return code == 0xC2 || code == 0xC6 || code == 0xCA || code == 0xCE;
}

// Reads a stream forward byte by byte, through the views it lends or through a small buffer
// of its own.
class TJpegByteWalker {
 public:
  explicit TJpegByteWalker(TImgStream& stream) : fStream(stream) {}
  TJpegByteWalker(const TJpegByteWalker&) = delete;
  TJpegByteWalker& operator=(const TJpegByteWalker&) = delete;

  bool Next(uint8_t& byte) {
    if (fAt == fBytes.size() && !Refill()) return false;
    byte = fBytes[fAt++];
    return true;
  }
  // Moves to the next 0xFF byte and takes it; false at the end of the data.
  bool NextFF() {
    for (;;) {
      // Refilled first: a walk may begin here, before any bytes are held.
      if (fAt == fBytes.size() && !Refill()) return false;
      const void* found = std::memchr(fBytes.data() + fAt, 0xFF, fBytes.size() - fAt);
      if (found != nullptr) {
        fAt = static_cast<size_t>(static_cast<const uint8_t*>(found) - fBytes.data()) + 1;
        return true;
      }
      fAt = fBytes.size();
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
  // Appends the next count bytes to out; false when the data ends first.
  bool Take(int64_t count, std::vector<uint8_t>& out) {
    while (count > 0) {
      if (fAt == fBytes.size() && !Refill()) return false;
      const auto step =
          static_cast<size_t>(std::min<int64_t>(count, static_cast<int64_t>(fBytes.size() - fAt)));
      out.insert(out.end(), fBytes.data() + fAt, fBytes.data() + fAt + step);
      fAt += step;
      count -= static_cast<int64_t>(step);
    }
    return true;
  }
  // Bytes taken since the walk began.
  uint64_t Taken() const { return fBefore + fAt; }

 private:
  bool Refill() {
    fBefore += fBytes.size();
    fBytes = fStream.ReadView(kChunk);
    if (fBytes.empty()) {
      const int64_t got = fStream.Read(fOwn, sizeof fOwn);
      fBytes = std::span<const uint8_t>(fOwn, static_cast<size_t>(std::max<int64_t>(got, 0)));
    }
    fAt = 0;
    return !fBytes.empty();
  }

  static constexpr int64_t kChunk = 64 << 10;
  TImgStream& fStream;  // unowned
  std::span<const uint8_t> fBytes;
  size_t fAt = 0;
  uint64_t fBefore = 0;  // bytes of the views and reads before fBytes
  uint8_t fOwn[8192];
};

// The code of the next marker: the first byte after a run of 0xFF that is not 0x00 (a
// stuffed data byte), found as the decoder finds it. False at the end of the data.
inline bool NextJpegMarker(TJpegByteWalker& walker, uint8_t& code) {
  for (;;) {
    if (!walker.NextFF()) return false;
    do {
      if (!walker.Next(code)) return false;
    } while (code == 0xFF);
    if (code != 0x00) return true;
  }
}

// Whether the walk starts at a start-of-image marker (taking it).
inline bool TakeJpegStartOfImage(TJpegByteWalker& walker) {
  uint8_t code = 0;
  return walker.Next(code) && code == 0xFF && walker.Next(code) && code == jpegmarker::kSOI;
}

// Reads a segment's big-endian length field, which counts itself: a value below 2 is one no
// segment can have. False at the end of the data.
inline bool ReadJpegSegmentLength(TJpegByteWalker& walker, int& length) {
  uint8_t high = 0, low = 0;
  if (!walker.Next(high) || !walker.Next(low)) return false;
  length = (high << 8) | low;
  return true;
}

// Passes over a marker segment by its length; a length below 2 passes nothing, as the
// decoder's own skipping does.
inline bool SkipJpegSegment(TJpegByteWalker& walker) {
  int length = 0;
  if (!ReadJpegSegmentLength(walker, length)) return false;
  return walker.Skip(length > 2 ? length - 2 : 0);
}

}  // namespace tw
