// Test-only: the straightforward TIFF LZW decoder (a byte-per-step walk of the string table,
// every input byte read through a bounds check) that the fast default decoder must match byte
// for byte, including where it fails, in both forms: today's (codes most significant bit first,
// widened one code early) and the very old one (least significant bit first, widened when the
// next code no longer fits), told apart by the strip's first two bytes. Kept simple and
// unoptimised so that differences show up as failures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "imageio/params.h"

namespace tw::test::reference {

// Same contract as tw::TIFFLZWDecompress. The first call (state empty)
// creates the state for compBuf[0..compLength) and decodes the first row; later calls decode
// the next row of the same strip; a call with compBuf null frees the state. Returns lineSize
// bytes, or nullptr when the code stream is impossible (and after the freeing call). Codes are
// never read beyond compLength; a row that the data does not complete is padded with zeros.
const uint8_t* TIFFLZWDecompress(const uint8_t* compBuf, size_t compLength, int lineSize,
                                 std::unique_ptr<TLZWStateBase>& state, int fillOrder);

}  // namespace tw::test::reference
