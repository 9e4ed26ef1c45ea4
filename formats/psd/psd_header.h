// The 26-byte header at the start of a PSD file and the test a readable file passes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tw {

// Colour modes as the file numbers them. Modes 5 and 6 pass the header test but decode to
// nothing.
enum TPSDColorMode {
  psdBitmap = 0,
  psdGrayscale = 1,
  psdIndexed = 2,
  psdRGB = 3,
  psdCMYK = 4,
  psdMultichannel = 7,
  psdDuotone = 8,
  psdLab = 9,
};

inline constexpr size_t kPSDHeaderSize = 26;
// The largest width or height a PSD document may have (the large-document variant, which
// allows more, is not read).
inline constexpr uint32_t kPSDMaxSide = 30000;

struct TPSDHeader {
  uint16_t version = 0;
  uint16_t channels = 0;
  uint32_t height = 0;
  uint32_t width = 0;
  uint16_t depth = 0;  // bits per channel
  uint16_t mode = 0;
};

// Parses the header bytes; false unless they form a readable version-1 header: signature
// "8BPS", version 1, 1 to 24 channels, width and height 1 to kPSDMaxSide, depth 1 to 16,
// colour mode 0 to 9.
bool ParsePSDHeader(std::span<const uint8_t> bytes, TPSDHeader& header);

}  // namespace tw
