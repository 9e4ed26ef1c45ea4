// Strips written by an independent encoder (libtiff's tiffcp, see fixtures/make_fax_fixtures.py)
// decode to the pictures they were made from.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "fax/fax_test_encoder.h"
#include "fax/fax_test_strip.h"

namespace tw {
namespace {

using namespace faxtest;

std::string FixturePath(const std::string& name) {
  return std::string(TW_SOURCE_DIR) + "/tests/fax/fixtures/" + name;
}

std::vector<uint8_t> ReadFile(const std::string& name) {
  std::ifstream in(FixturePath(name), std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct TPicture {
  int width = 0;
  std::vector<TPixels> rows;
};

// Binary PBM: a "P4" header with width and height, then rows of whole bytes, 1 = black.
TPicture ReadPbm(const std::string& name) {
  const std::vector<uint8_t> bytes = ReadFile(name);
  std::string text(bytes.begin(), bytes.end());
  std::istringstream header(text);
  std::string magic;
  int width = 0, height = 0;
  header >> magic >> width >> height;
  EXPECT_EQ(magic, "P4");
  const size_t dataStart = static_cast<size_t>(header.tellg()) + 1;
  const size_t rowBytes = (static_cast<size_t>(width) + 7) / 8;
  EXPECT_EQ(bytes.size(), dataStart + rowBytes * static_cast<size_t>(height));
  TPicture picture{width, {}};
  for (int y = 0; y < height && dataStart + rowBytes * (y + 1) <= bytes.size(); ++y) {
    std::vector<uint8_t> row(bytes.begin() + static_cast<long>(dataStart + rowBytes * y),
                             bytes.begin() + static_cast<long>(dataStart + rowBytes * (y + 1)));
    for (uint8_t& byte : row) byte = static_cast<uint8_t>(~byte);  // to 1 = white
    picture.rows.push_back(UnpackRow(row, width));
  }
  return picture;
}

TEST(FaxFixtures, LibtiffStripsDecodeToTheirPictures) {
  struct TCase {
    const char* suffix;
    TFaxCoding coding;
    int fillOrder;
  };
  const TCase cases[] = {
      {"g3_1d", TFaxCoding::G3OneD, 1}, {"g3_1d_fill", TFaxCoding::G3OneD, 1},
      {"g3_2d", TFaxCoding::G3TwoD, 1}, {"g3_2d_fill", TFaxCoding::G3TwoD, 1},
      {"g4", TFaxCoding::G4, 1},        {"g4_lsb", TFaxCoding::G4, 2},
  };
  for (const char* picture : {"shapes", "runs"}) {
    const TPicture expected = ReadPbm(std::string(picture) + ".pbm");
    ASSERT_FALSE(expected.rows.empty());
    for (const TCase& c : cases) {
      const std::string name = std::string(picture) + "_" + c.suffix + ".bin";
      SCOPED_TRACE(name);
      const std::vector<uint8_t> strip = ReadFile(name);
      const std::vector<TPixels> decoded = DecodeStrip(
          c.coding, strip, expected.width, static_cast<int>(expected.rows.size()), c.fillOrder);
      ASSERT_EQ(decoded.size(), expected.rows.size());
      for (size_t y = 0; y < decoded.size(); ++y) {
        ASSERT_EQ(decoded[y], expected.rows[y]) << "row " << y;
      }
    }
  }
}

}  // namespace
}  // namespace tw
