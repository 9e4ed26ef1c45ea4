// Uncompressed mode of T.4: pixels sent as literal code words until an exit word.
#pragma once

#include <cstdint>

#include "formats/tiff/fax/fax_bit_reader.h"

namespace tw {

struct TFaxUncompressedEnd {
  int64_t x;        // the pixel position after the mode
  bool exited;      // an exit word ended the mode
  bool blackAfter;  // the exit word's tag: the colour that coding goes on with
};

// Decodes uncompressed-mode code words from bitPos (just after the entry code) into row (white
// pixels need no drawing), starting at pixel x. The mode ends after an exit word, at the end of
// the row, at the end of the input, or at a word it does not know (left unread).
TFaxUncompressedEnd DecodeFaxUncompressed(const TFaxBitReader& reader, int64_t& bitPos,
                                          uint8_t* row, int64_t x, int width);

}  // namespace tw
