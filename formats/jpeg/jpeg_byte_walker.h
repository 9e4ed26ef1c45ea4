// Reads a stream forward byte by byte, through the views it lends or through a small buffer
// of its own, for the walks over a JPEG's markers that run beside the decoder.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

#include "imageio/img_stream.h"

namespace tw {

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

// Passes over a marker segment by its big-endian length (which counts itself).
inline bool SkipJpegSegment(TJpegByteWalker& walker) {
  uint8_t high = 0, low = 0;
  if (!walker.Next(high) || !walker.Next(low)) return false;
  const int length = (high << 8) | low;
  return walker.Skip(length > 2 ? length - 2 : 0);
}

}  // namespace tw
