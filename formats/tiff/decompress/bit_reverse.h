// Bit reversal of single bytes, for strips written with FillOrder 2 (least significant bit
// first).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tw {

namespace detail {
constexpr std::array<uint8_t, 256> MakeBitReverseTable() {
  std::array<uint8_t, 256> table{};
  for (int i = 0; i < 256; ++i) {
    int reversed = 0;
    for (int bit = 0; bit < 8; ++bit)
      if (i & (1 << bit)) reversed |= 0x80 >> bit;
    table[static_cast<size_t>(i)] = static_cast<uint8_t>(reversed);
  }
  return table;
}
inline constexpr std::array<uint8_t, 256> kBitReverseTable = MakeBitReverseTable();
}  // namespace detail

// The byte with its bits in the opposite order (bit 7 becomes bit 0).
constexpr uint8_t ReverseBits(uint8_t value) {
  return detail::kBitReverseTable[value];
}

// Reverses the bits of every byte of bytes[0..count) in place.
inline void ReverseBitsInPlace(uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) bytes[i] = ReverseBits(bytes[i]);
}

}  // namespace tw
