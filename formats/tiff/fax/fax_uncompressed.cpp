#include "formats/tiff/fax/fax_uncompressed.h"

#include <bit>

#include "formats/tiff/fax/fax_row_bits.h"

namespace tw {

namespace {

// A word of z zeros and a one: z below 5 gives z white pixels and a black one, z = 5 five white
// pixels; z from 6 to 10 is an exit word, followed by a tag bit, giving z - 6 white pixels.
constexpr int kLongestLiteralZeros = 4;
constexpr int kFiveWhiteZeros = 5;
constexpr int kFirstExitZeros = 6;
constexpr int kLastExitZeros = 10;

}  // namespace

// Every pass of the loop consumes a code word of at least one bit or ends the mode.
TFaxUncompressedEnd DecodeFaxUncompressed(const TFaxBitReader& reader, int64_t& bitPos,
                                          uint8_t* row, int64_t x, int width) {
  while (x < width) {
    const int64_t bitsLeft = reader.BitLength() - bitPos;
    const int zeros = std::countl_zero(reader.Peek32(bitPos));
    if (zeros > kLastExitZeros) break;
    if (zeros <= kFiveWhiteZeros) {
      if (zeros + 1 > bitsLeft) break;
      bitPos += zeros + 1;
      if (zeros <= kLongestLiteralZeros) {
        ClearFaxRowBits(row, x + zeros, x + zeros + 1, width);
        x += zeros + 1;
      } else {
        x += kFiveWhiteZeros;
      }
      continue;
    }
    if (zeros + 2 > bitsLeft) break;
    const bool blackAfter = reader.Bit(bitPos + zeros + 1);
    bitPos += zeros + 2;
    x += zeros - kFirstExitZeros;
    return {x, true, blackAfter};
  }
  return {x, false, false};
}

}  // namespace tw
