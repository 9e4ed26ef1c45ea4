// A small fax encoder for the tests, built from the decoder's code tables: it turns bilevel
// pixel rows into one- and two-dimensional code bits, so tests can state images, not bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tw::faxtest {

// One pixel per entry, true = black.
using TPixels = std::vector<bool>;

// Collects bits most significant first and packs them into bytes (padded with zeros).
class TBitWriter {
 public:
  // Appends a string of '0' and '1' characters; other characters are ignored.
  void Put(const std::string& bits);
  // Pads with zeros to the next byte boundary.
  void AlignToByte();
  int64_t BitCount() const { return static_cast<int64_t>(fBits.size()); }
  std::vector<uint8_t> Bytes() const;
  const std::string& Bits() const { return fBits; }

 private:
  std::string fBits;
};

// The code words of one run of a colour: make-up codes as needed, then a terminating code.
std::string RunCodeBits(int64_t run, bool black);

// One row as one-dimensional runs, starting with white.
void EncodeRow1D(TBitWriter& out, const TPixels& row);

// One row as two-dimensional codes against the reference row (all white for a first row).
void EncodeRow2D(TBitWriter& out, const TPixels& row, const TPixels& reference);

// Decoder row format: ceil(width / 8) bytes, most significant bit first, 1 = white; padding
// bits are white.
std::vector<uint8_t> PackRow(const TPixels& row);

// A row from a picture string: 'X' or '#' black, anything else white.
TPixels RowFromText(const std::string& text);

// Reverses the bits of every byte.
std::vector<uint8_t> ReverseBitsOfBytes(std::vector<uint8_t> bytes);

// Deterministic pseudo-random rows with runs of mixed lengths (short, middling and some long).
std::vector<TPixels> MakeRandomImage(int width, int height, uint32_t seed);

}  // namespace tw::faxtest
