// Pixel rows of PSD image data: the row-length table of one image (the merged image or one
// layer channel), the PackBits unpacker and the row reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "formats/psd/psd_input.h"

namespace tw {

enum TPSDCompression { psdRaw = 0, psdPackBits = 1, psdZip = 2, psdZipPredicted = 3 };

// Unpacked bytes in one row: width samples of depth bits, padded to whole bytes.
uint64_t PSDRawRowSize(uint64_t width, int depth);

// Whether `available` bytes of image data can fill rowCount rows of rawRowSize bytes: raw
// rows need every byte, PackBits unpacks at most 128 bytes from every 2. Sizes a damaged
// header claims are checked with this before anything is allocated for them.
bool PSDDataCanFill(int compression, uint64_t rawRowSize, uint64_t rowCount, uint64_t available);

struct TPSDRowTable {
  int compression = psdRaw;
  size_t rawRowSize = 0;                // unpacked bytes per row
  std::vector<uint16_t> packedLengths;  // PackBits only: the file's byte count of every row
  size_t counter = 0;                   // the row read next

  // Bytes the row occupies in the file. Raw rows are held as 64-bit sizes, so rows longer
  // than 65535 bytes are described exactly.
  uint64_t Length(size_t row) const;
  // Sum of the file byte counts of rows [first, first + count).
  uint64_t PackedBytes(size_t first, size_t count) const;
};

// Reads `count` 16-bit row byte counts into rows.packedLengths. False (and nothing read)
// when the stream holds fewer than 2 * count bytes.
bool ReadPSDRowLengths(TPSDInput& input, size_t count, TPSDRowTable& rows);

// Unpacks PackBits data into output: a header byte h below 128 copies the next h + 1 bytes,
// one above 128 repeats the next byte 257 - h times, 128 does nothing. Output beyond
// output.size() is dropped; a header whose bytes are missing ends the row (a literal keeps
// the bytes that are there). Returns the bytes written.
size_t PSDUnpackBits(std::span<const uint8_t> input, std::span<uint8_t> output);

// Reads the row at rows.counter into row (resized to rows.rawRowSize) and advances the
// counter. Bytes that the file does not supply are zero; compressions other than raw and
// PackBits read nothing and give a zero row. scratch holds the packed bytes.
void PSDReadRow(TPSDInput& input, TPSDRowTable& rows, std::vector<uint8_t>& row,
                std::vector<uint8_t>& scratch);

}  // namespace tw
