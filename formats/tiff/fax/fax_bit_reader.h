// Bit access to fax-coded bytes in either fill order. Bits past the end of the input read as
// zero, so look-ahead near the end never touches memory outside the input.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tw {

class TFaxBitReader {
 public:
  // input is unowned and must outlive the reader. Fill order 2 takes each byte's bits least
  // significant first; any other value takes them most significant first.
  TFaxBitReader(const uint8_t* input, size_t inputLength, int fillOrder);

  // Number of bits in the input.
  int64_t BitLength() const { return fBitLength; }

  // The 32 bits from bitPos on, the first of them in the most significant place.
  uint32_t Peek32(int64_t bitPos) const;

  // The bit at bitPos (0 outside the input).
  bool Bit(int64_t bitPos) const { return (Peek32(bitPos) >> 31) != 0; }

 private:
  uint8_t ByteAt(size_t index) const;

  const uint8_t* fInput;  // unowned
  size_t fLength;
  int64_t fBitLength;
  bool fReversed;
};

}  // namespace tw
