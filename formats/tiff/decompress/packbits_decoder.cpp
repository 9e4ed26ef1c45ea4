/*
 * Decodes PackBits one row at a time from a shared input position, reversing each byte's bits
 * first under fill order 2. Literal runs that pass the row's end are consumed and dropped, repeat
 * runs are cut at the row's end, and input that runs out ends the row early.
 */
#include "formats/tiff/decompress/packbits_decoder.h"

#include <algorithm>
#include <cstring>

#include "formats/tiff/decompress/bit_reverse.h"

namespace tw {

size_t DecodePackBitsRow(uint8_t* row, size_t rowBytes, const uint8_t* data, size_t dataLength,
                         size_t& position, int fillOrder) {
  const bool reversed = fillOrder == 2;
  auto take = [&]() {
    const uint8_t value = data[position++];
    return reversed ? ReverseBits(value) : value;
  };

  size_t produced = 0;
  while (produced < rowBytes && position < dataLength) {
    // A header of -128 matches neither branch below, so it consumes only itself and produces
    // nothing.
    const auto header = static_cast<int8_t>(take());
    if (header >= 0) {
      // n + 1 literal bytes; those beyond the row are consumed and dropped.
      const size_t literal = static_cast<size_t>(header) + 1;
      const size_t available = std::min(literal, dataLength - position);
      for (size_t i = 0; i < available; ++i) {
        const uint8_t value = take();
        if (produced < rowBytes) row[produced++] = value;
      }
    } else if (header != -128) {
      if (position >= dataLength) break;
      const uint8_t value = take();
      // A header of -3 repeats the value 1 - (-3) = 4 times, capped by the room left in the row.
      const size_t repeat = std::min(static_cast<size_t>(1 - header), rowBytes - produced);
      std::memset(row + produced, value, repeat);
      produced += repeat;
    }
  }
  return produced;
}

}  // namespace tw
