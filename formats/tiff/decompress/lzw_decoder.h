// The default TIFF LZW decoder: delivers a strip one row at a time, keeping its string table
// and any bytes decoded past the row in a state object between calls. Besides today's strips it
// reads those of very old writers (codes least significant bit first, widened without the early
// change), which it tells by their first two bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "imageio/params.h"

namespace tw {

// The TTIFFLZWDecompFunc installed as DefTIFF_LZWDECOMPFUNC. The first call (state empty)
// creates the state for compBuf[0..compLength) and decodes the first row; later calls decode
// the next row of the same strip; a call with compBuf null frees the state. Returns lineSize
// bytes, or nullptr when the code stream is impossible (and after the freeing call). Codes are
// never read beyond compLength; a row that the data does not complete is padded with zeros.
const uint8_t* TIFFLZWDecompress(const uint8_t* compBuf, size_t compLength, int lineSize,
                                 std::unique_ptr<TLZWStateBase>& state, int fillOrder);

}  // namespace tw
