// Small pictures for value requests: uncompressed RGB TIFF files with chosen pixels, an
// optional Interoperability Index and an optional embedded profile.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tw::test {

struct TPixel {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
};

struct TRgbPicture {
  int width = 0;
  int height = 0;
  std::vector<TPixel> pixels;  // row by row from the top; missing pixels are black
  std::string interopIndex;    // written into an Interoperability directory when not empty
  std::vector<uint8_t> iccProfile;
  // The Compression tag; the strip holds the pixels uncompressed whatever it says, so any
  // other value gives a picture whose parameters read but whose pixels do not decode.
  uint16_t compression = 1;
};

// The same byte count for the same number of pixels, whatever the width and height.
std::vector<uint8_t> RgbTiff(const TRgbPicture& picture);

inline constexpr const char* kTestProfileDescription = "Tintwell test RGB";
inline constexpr const char* kTestProfileCopyright = "No copyright, use freely";
// A version 2 RGB display profile with the two texts above.
std::vector<uint8_t> TestProfile();

// A version 4 RGB display profile whose multi-localised texts hold a German record before
// the English one; the English texts are these two.
inline constexpr const char16_t* kTestProfileV4Description = u"Tintwell \u00BBtest\u00AB RGB";
inline constexpr const char16_t* kTestProfileV4Copyright = u"\u00A9 Tintwell, 0 \u20AC";
std::vector<uint8_t> TestProfileV4();

}  // namespace tw::test
