// Values of the TIFF fields whose numbers the reader branches on: the compression schemes and
// the photometric interpretations.
#pragma once

#include <cstdint>

namespace tw::tiffcompression {

inline constexpr uint16_t kNone = 1;
inline constexpr uint16_t kModifiedHuffman = 2;  // CCITT one-dimensional, rows byte-aligned
inline constexpr uint16_t kFaxT4 = 3;
inline constexpr uint16_t kFaxT6 = 4;
inline constexpr uint16_t kLZW = 5;
inline constexpr uint16_t kOldJpeg = 6;  // JPEG in the first, withdrawn form
inline constexpr uint16_t kJpeg = 7;
inline constexpr uint16_t kDeflate = 8;
inline constexpr uint16_t kPackBits = 32773;
inline constexpr uint16_t kDeflateOther = 32946;  // Deflate under its older private code

}  // namespace tw::tiffcompression

namespace tw::tiffphotometric {

inline constexpr uint16_t kWhiteIsZero = 0;
inline constexpr uint16_t kBlackIsZero = 1;
inline constexpr uint16_t kRGB = 2;
inline constexpr uint16_t kPalette = 3;
inline constexpr uint16_t kTransparencyMask = 4;
inline constexpr uint16_t kCMYK = 5;
inline constexpr uint16_t kYCbCr = 6;
inline constexpr uint16_t kCIELab = 8;

}  // namespace tw::tiffphotometric
