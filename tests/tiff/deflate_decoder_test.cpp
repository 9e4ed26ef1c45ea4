// Deflate strips: inflation, damaged and cut streams (which raise), and the output bound that
// keeps a stream that expands enormously from costing more than the image needs.
#include "formats/tiff/decompress/deflate_decoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

namespace tw::test {
namespace {

std::vector<uint8_t> Compress(const std::vector<uint8_t>& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::vector<uint8_t> out(size);
  EXPECT_EQ(compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), 9), Z_OK);
  out.resize(size);
  return out;
}

std::vector<uint8_t> Pattern(size_t size) {
  std::vector<uint8_t> data(size);
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i * 31 + i / 7);
  return data;
}

TEST(Deflate, InflatesWholeStrips) {
  for (size_t size : {1u, 255u, 256u, 5000u, 70000u}) {
    const std::vector<uint8_t> data = Pattern(size);
    const std::vector<uint8_t> packed = Compress(data);
    EXPECT_EQ(InflateStrip(packed.data(), packed.size(), size), data) << size;
    // A larger bound is harmless: the buffer is trimmed to what the stream holds.
    EXPECT_EQ(InflateStrip(packed.data(), packed.size(), size * 3), data) << size;
  }
}

TEST(Deflate, StopsAtWhatTheImageNeeds) {
  const std::vector<uint8_t> zeros(8 << 20, 0);  // 8 MiB of zeros pack into a few KB
  const std::vector<uint8_t> packed = Compress(zeros);
  const std::vector<uint8_t> out = InflateStrip(packed.data(), packed.size(), 1000);
  EXPECT_EQ(out.size(), 1000u);
  EXPECT_EQ(out, std::vector<uint8_t>(1000, 0));
}

TEST(Deflate, DamagedOrCutStreamsRaise) {
  const std::vector<uint8_t> data = Pattern(4000);
  const std::vector<uint8_t> packed = Compress(data);
  const std::vector<uint8_t> cut(packed.begin(), packed.begin() + packed.size() / 2);
  EXPECT_THROW(InflateStrip(cut.data(), cut.size(), data.size()), ETIFFDeflateError);
  const std::vector<uint8_t> garbage = {0x12, 0x34, 0x56, 0x78, 0x9A};
  EXPECT_THROW(InflateStrip(garbage.data(), garbage.size(), 100), ETIFFDeflateError);
  EXPECT_THROW(InflateStrip(packed.data(), 0, 100), ETIFFDeflateError);
}

}  // namespace
}  // namespace tw::test
