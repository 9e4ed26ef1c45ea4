#include "formats/jpeg/jpeg_size_guard.h"

namespace tw {

bool JpegSizeIsPlausible(uint64_t width, uint64_t height, uint64_t dataBytes) {
  // libjpeg caps each dimension at 65500, so the product cannot overflow.
  const uint64_t pixels = width * height;
  if (pixels <= kJpegAlwaysDecodedPixels) return true;
  return (pixels + kJpegMaxPixelsPerByte - 1) / kJpegMaxPixelsPerByte <= dataBytes;
}

}  // namespace tw
