// PackBits (TIFF Compression 32773) row decoding: runs and literals of bytes, one row per call.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tw {

// Decodes one row of rowBytes bytes from data[position..dataLength) into row and advances
// position past the input used. Runs that would spill past the row are cut there (they do
// not carry over into the next row). Input that runs out ends the row; the bytes not produced
// keep their previous contents. FillOrder 2 reverses the bits of every input byte first.
// Returns the number of bytes produced.
size_t DecodePackBitsRow(uint8_t* row, size_t rowBytes, const uint8_t* data, size_t dataLength,
                         size_t& position, int fillOrder);

}  // namespace tw
