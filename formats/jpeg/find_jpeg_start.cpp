#include "formats/jpeg/find_jpeg_start.h"

#include <array>

#include "formats/jpeg/jpeg_segment_scanner.h"

namespace tw {

int64_t FindJpegStart(TImgStream& stream) {
  const int64_t origin = stream.Position();
  // The window plus the two bytes that complete a match at its last candidate.
  std::array<uint8_t, kJpegStartSearchWindow + 2> window{};
  int64_t got = 0;
  // A stream may deliver less than asked before its end; keep reading until it has no more.
  while (got < static_cast<int64_t>(window.size())) {
    const int64_t n = stream.Read(window.data() + got, static_cast<int64_t>(window.size()) - got);
    if (n <= 0) break;
    got += n;
  }
  stream.SetPosition(origin);

  for (int64_t i = 0; i + 2 < got && i < kJpegStartSearchWindow; ++i) {
    const auto at = static_cast<size_t>(i);
    // The start-of-image marker, then the 0xFF that opens the marker after it.
    if (window[at] == 0xFF && window[at + 1] == jpegmarker::kSOI && window[at + 2] == 0xFF)
      return origin + i;
  }
  return -1;
}

}  // namespace tw
