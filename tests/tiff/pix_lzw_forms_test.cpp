// Pictures whose strips are LZW of the very old form (codes least significant bit first,
// widened without the early change) read through the whole TIFF reader: the pixels come out
// as written, in one strip or several, with either fill order, and so does the dominant
// colour.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "colour/image_proc.h"
#include "formats/tiff/decompress/bit_reverse.h"
#include "pix_read_helper.h"
#include "tests/support/lzw_encoder.h"
#include "tests/support/tiff_builder.h"

namespace tw::test {
namespace {

using TBytes = std::vector<uint8_t>;

enum class TSamples { kGray, kRgb, kBilevelMinIsWhite };

struct TPicture {
  int width = 0, height = 0;
  TBytes stored;  // the rows as an uncompressed strip holds them
  TBytes rgb;     // what the reader should give, r, g, b per pixel
  size_t blackPixels = 0;
};

// Mostly black (about two pixels in three) with noise in between, so that the strips need
// codes of every width.
TPicture MakePicture(TSamples samples, int width, int height) {
  std::mt19937 random(661);
  TPicture picture;
  picture.width = width;
  picture.height = height;
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  auto black = [&] { return random() % 1000 < 661; };
  if (samples == TSamples::kBilevelMinIsWhite) {
    const size_t rowBytes = (static_cast<size_t>(width) + 7) / 8;
    picture.stored.assign(rowBytes * static_cast<size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const bool isBlack = black();  // a set bit is black when 0 is white
        if (isBlack)
          picture.stored[static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x) / 8] |=
              static_cast<uint8_t>(0x80 >> (x % 8));
        const uint8_t v = isBlack ? 0 : 255;
        picture.rgb.insert(picture.rgb.end(), {v, v, v});
        picture.blackPixels += isBlack;
      }
    }
    return picture;
  }
  for (size_t i = 0; i < pixels; ++i) {
    const bool isBlack = black();
    picture.blackPixels += isBlack;
    if (samples == TSamples::kGray) {
      const auto v = static_cast<uint8_t>(isBlack ? 0 : 1 + random() % 255);
      picture.stored.push_back(v);
      picture.rgb.insert(picture.rgb.end(), {v, v, v});
    } else {
      for (int c = 0; c < 3; ++c) {
        const auto v = static_cast<uint8_t>(isBlack ? 0 : 1 + random() % 255);
        picture.stored.push_back(v);
        picture.rgb.push_back(v);
      }
    }
  }
  return picture;
}

// The picture as a TIFF of old-form LZW strips of rowsPerStrip rows each.
TBytes OldFormLzwTiff(const TPicture& picture, TSamples samples, int rowsPerStrip, int fillOrder) {
  const size_t rowBytes = picture.stored.size() / static_cast<size_t>(picture.height);
  TLzwEncoding how;
  how.oldForm = true;
  std::vector<TBytes> strips;
  for (int y = 0; y < picture.height; y += rowsPerStrip) {
    const size_t from = static_cast<size_t>(y) * rowBytes;
    const size_t to =
        std::min(picture.stored.size(), from + rowBytes * static_cast<size_t>(rowsPerStrip));
    TBytes strip = EncodeLzw(TBytes(picture.stored.begin() + static_cast<std::ptrdiff_t>(from),
                                    picture.stored.begin() + static_cast<std::ptrdiff_t>(to)),
                             how);
    if (fillOrder == 2) ReverseBitsInPlace(strip.data(), strip.size());
    strips.push_back(std::move(strip));
  }
  const bool rgb = samples == TSamples::kRgb;
  const bool bilevel = samples == TSamples::kBilevelMinIsWhite;
  TTiffIfd ifd;
  ifd.Long(256, static_cast<uint32_t>(picture.width))
      .Long(257, static_cast<uint32_t>(picture.height));
  ifd.Add(258, 3, std::vector<uint32_t>(rgb ? 3 : 1, bilevel ? 1 : 8));
  ifd.Short(259, 5).Short(262, rgb ? 2 : bilevel ? 0 : 1);
  ifd.Short(266, static_cast<uint32_t>(fillOrder));
  ifd.Short(277, rgb ? 3 : 1).Long(278, static_cast<uint32_t>(rowsPerStrip));
  ifd.Strips(strips);
  return TTiffBuilder().Add(ifd).Build();
}

TEST(PixLzwForms, OldFormStripsGiveThePicture) {
  struct TCase {
    const char* what;
    TSamples samples;
    int width, height, rowsPerStrip, fillOrder;
  };
  const std::vector<TCase> cases = {
      {"gray, one strip", TSamples::kGray, 301, 40, 40, 1},
      {"gray, one strip, fill order 2", TSamples::kGray, 301, 40, 40, 2},
      {"RGB, strips of 7 rows", TSamples::kRgb, 150, 50, 7, 1},
      {"RGB, strips of 7 rows, fill order 2", TSamples::kRgb, 150, 50, 7, 2},
      {"bilevel min-is-white, one strip", TSamples::kBilevelMinIsWhite, 1000, 120, 120, 1},
      {"bilevel min-is-white, fill order 2", TSamples::kBilevelMinIsWhite, 1000, 120, 60, 2},
  };
  for (const TCase& c : cases) {
    const TPicture picture = MakePicture(c.samples, c.width, c.height);
    const TPixRead read =
        ReadPixBytes(OldFormLzwTiff(picture, c.samples, c.rowsPerStrip, c.fillOrder));
    ASSERT_FALSE(read.Aborted) << c.what;
    EXPECT_TRUE(read.Rgb() == picture.rgb) << c.what;

    TRGB color{};
    const double percent = TImageProc(read.Bitmap.get()).GetDominantColor(color);
    const double expected = 100.0 * static_cast<double>(picture.blackPixels) / (c.width * c.height);
    EXPECT_NEAR(percent, expected, 1e-9) << c.what;
    EXPECT_EQ(color.r + color.g + color.b, 0) << c.what;
  }
}

}  // namespace
}  // namespace tw::test
