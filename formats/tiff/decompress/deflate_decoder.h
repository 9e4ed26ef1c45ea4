// Deflate (TIFF Compression 8 and 32946) strip inflation through zlib.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imageio/errors.h"

namespace tw {

// A zlib stream in a strip or tile that is damaged or cut short. It ends the whole read; the
// front end catches it.
class ETIFFDeflateError : public EImgError {
 public:
  using EImgError::EImgError;
};

// Inflates the zlib stream data[0..length) (zlib header, default window). Inflation stops once
// maxOutput bytes have been produced, which is all the strip can use, so a stream that
// expands without limit costs no more than the image needs. Raises ETIFFDeflateError for any
// zlib error, including a stream that ends before its end marker and before maxOutput bytes.
std::vector<uint8_t> InflateStrip(const uint8_t* data, size_t length, size_t maxOutput);

}  // namespace tw
