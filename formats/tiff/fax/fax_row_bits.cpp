#include "formats/tiff/fax/fax_row_bits.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tw {

namespace {

bool IsBlack(const uint8_t* row, int64_t pixel) {
  return (row[static_cast<size_t>(pixel >> 3)] & (0x80u >> (pixel & 7))) == 0;
}

// Bits set where a byte holds pixels of the wanted colour.
uint8_t WantedBits(uint8_t byte, bool black) {
  return static_cast<uint8_t>(black ? ~byte : byte);
}

}  // namespace

size_t FaxRowBytes(int width) {
  return width > 0 ? (static_cast<size_t>(width) + 7) / 8 : 0;
}

void ClearFaxRowBits(uint8_t* row, int64_t from, int64_t to, int width) {
  from = std::max<int64_t>(from, 0);
  to = std::min<int64_t>(to, width);
  while (from < to && (from & 7) != 0) {
    row[from >> 3] &= static_cast<uint8_t>(~(0x80u >> (from & 7)));
    ++from;
  }
  const int64_t wholeBytes = (to - from) / 8;
  if (wholeBytes > 0) {
    std::memset(row + (from >> 3), 0, static_cast<size_t>(wholeBytes));
    from += wholeBytes * 8;
  }
  while (from < to) {
    row[from >> 3] &= static_cast<uint8_t>(~(0x80u >> (from & 7)));
    ++from;
  }
}

int FindFaxRowPixel(const uint8_t* row, int64_t start, bool black, int width) {
  start = std::max<int64_t>(start, 0);
  if (start >= width) return width;
  const size_t rowBytes = FaxRowBytes(width);
  size_t index = static_cast<size_t>(start >> 3);

  // The rest of the first byte, from the start pixel on.
  uint8_t wanted = WantedBits(row[index], black) & static_cast<uint8_t>(0xFFu >> (start & 7));
  if (wanted != 0) {
    return static_cast<int>(
        std::min<int64_t>(static_cast<int64_t>(index) * 8 + std::countl_zero(wanted), width));
  }
  ++index;

  // Skip whole words of the other colour.
  const uint8_t skipByte = black ? 0xFF : 0x00;
  const uint32_t skip32 = black ? 0xFFFFFFFFu : 0u;
  while (index + 4 <= rowBytes) {
    uint32_t word;
    std::memcpy(&word, row + index, 4);
    if (word != skip32) break;
    index += 4;
  }
  const uint16_t skip16 = static_cast<uint16_t>(skip32);
  while (index + 2 <= rowBytes) {
    uint16_t word;
    std::memcpy(&word, row + index, 2);
    if (word != skip16) break;
    index += 2;
  }
  while (index < rowBytes && row[index] == skipByte) ++index;
  if (index >= rowBytes) return width;

  wanted = WantedBits(row[index], black);
  return static_cast<int>(
      std::min<int64_t>(static_cast<int64_t>(index) * 8 + std::countl_zero(wanted), width));
}

int FindFaxChangingElement(const uint8_t* referenceLine, int64_t a0, bool black, int width) {
  const int64_t start = a0 < 0 ? 0 : a0 + 1;
  if (start >= width) return width;
  // A change to the opposite colour at or after start: first leave a run of that colour which
  // began before start, then find the next pixel of it.
  int64_t from = start;
  if (start > 0 && IsBlack(referenceLine, start - 1) != black) {
    from = FindFaxRowPixel(referenceLine, start, black, width);
  }
  return FindFaxRowPixel(referenceLine, from, !black, width);
}

}  // namespace tw
