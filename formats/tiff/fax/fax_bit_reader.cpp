#include "formats/tiff/fax/fax_bit_reader.h"

#include <array>
#include <limits>

namespace tw {

namespace {

constexpr std::array<uint8_t, 256> MakeBitReversalTable() {
  std::array<uint8_t, 256> table{};
  for (int value = 0; value < 256; ++value) {
    int reversed = 0;
    for (int bit = 0; bit < 8; ++bit) {
      if (value & (1 << bit)) reversed |= 0x80 >> bit;
    }
    table[static_cast<size_t>(value)] = static_cast<uint8_t>(reversed);
  }
  return table;
}

constexpr std::array<uint8_t, 256> kBitReversal = MakeBitReversalTable();

// Inputs so long that their bit count would not fit are read only as far as it does.
constexpr size_t kMaxInputBytes = static_cast<size_t>(std::numeric_limits<int64_t>::max() / 8);

}  // namespace

TFaxBitReader::TFaxBitReader(const uint8_t* input, size_t inputLength, int fillOrder)
    : fInput(input),
      fLength(input ? (inputLength < kMaxInputBytes ? inputLength : kMaxInputBytes) : 0),
      fBitLength(static_cast<int64_t>(fLength) * 8),
      fReversed(fillOrder == 2) {}

uint8_t TFaxBitReader::ByteAt(size_t index) const {
  if (index >= fLength) return 0;
  return fReversed ? kBitReversal[fInput[index]] : fInput[index];
}

uint32_t TFaxBitReader::Peek32(int64_t bitPos) const {
  if (bitPos < 0 || bitPos >= fBitLength) return 0;
  const size_t first = static_cast<size_t>(bitPos >> 3);
  // Five bytes hold 32 bits from any bit offset within the first byte.
  uint64_t window = 0;
  for (size_t i = 0; i < 5; ++i) window = (window << 8) | ByteAt(first + i);
  return static_cast<uint32_t>(window >> (8 - (bitPos & 7)));
}

}  // namespace tw
