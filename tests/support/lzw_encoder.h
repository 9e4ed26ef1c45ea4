// A small TIFF LZW encoder for tests, in either form a strip may hold: today's (codes most
// significant bit first, widened one code early) or the very old one (least significant bit
// first, widened only when the next code no longer fits).
#pragma once

#include <cstdint>
#include <vector>

namespace tw::test {

struct TLzwEncoding {
  bool oldForm = false;
  bool leadingClear = true;  // an old-form strip is told by its leading Clear
  bool endOfInformation = true;
  // Clear is written instead of adding an entry once the encoder's next code reaches this
  // (259 to 4096): a low value clears the table often.
  int clearAt = 4094;
};

// The strip for bytes, every code written at the width a decoder of that form reads it with.
std::vector<uint8_t> EncodeLzw(const std::vector<uint8_t>& bytes, const TLzwEncoding& how = {});

}  // namespace tw::test
