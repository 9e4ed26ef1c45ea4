// Hostile input: garbage of many lengths and shapes, odd start positions and widths. Every
// decoder must stay inside its input and row, return a position inside the input, and finish.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "formats/tiff/fax/fax_decoder.h"

namespace tw {
namespace {

enum class TBias { Random, MostlyZero, MostlyOne };

// An input of exactly `length` bytes on the heap, so that a read past it is a fault a memory
// checker sees.
std::unique_ptr<uint8_t[]> MakeGarbage(size_t length, TBias bias, std::mt19937& random) {
  auto bytes = std::make_unique<uint8_t[]>(length);
  for (size_t i = 0; i < length; ++i) {
    uint8_t value = static_cast<uint8_t>(random());
    if (bias == TBias::MostlyZero) value &= static_cast<uint8_t>(random() & random());
    if (bias == TBias::MostlyOne) value |= static_cast<uint8_t>(random() | random());
    bytes[i] = value;
  }
  return bytes;
}

// Decodes rows of a strip like the TIFF row loop and checks every returned position.
void DecodeGarbageStrip(const uint8_t* data, size_t length, int width, int fillOrder) {
  const size_t rowBytes = (static_cast<size_t>(width) + 7) / 8;
  std::vector<uint8_t> row(rowBytes + 1, 0xA5);  // one guard byte
  std::vector<uint8_t> reference(rowBytes + 1, 0xFF);
  const int64_t bits = static_cast<int64_t>(length) * 8;
  constexpr int kRows = 6;

  int64_t position = 0;
  for (int y = 0; y < kRows; ++y) {
    const int64_t next = DecodeFaxLine1D(row.data(), data, length, fillOrder, position, width);
    ASSERT_GE(next, position);
    ASSERT_LE(next, bits);
    position = next;
  }
  for (bool g3 : {false, true}) {
    position = 0;
    std::fill(reference.begin(), reference.end(), 0xFF);
    for (int y = 0; y < kRows; ++y) {
      const int64_t next = DecodeFaxLine2D(row.data(), data, length, g3, fillOrder, position,
                                           reference.data(), width);
      ASSERT_GE(next, position);
      ASSERT_LE(next, bits);
      position = next;
    }
  }
  size_t offset = 0;
  for (int y = 0; y < kRows && offset < length; ++y) {
    const size_t used =
        DecodeFaxRowMH(row.data(), data + offset, length - offset, fillOrder, width);
    ASSERT_LE(used, length - offset);
    offset += used;
  }
  EXPECT_EQ(row.back(), 0xA5) << "wrote past the row";
  EXPECT_EQ(reference.back(), 0xFF) << "wrote past the reference line";
}

TEST(FaxRobustness, GarbageOfManyLengthsIsSurvived) {
  std::mt19937 random(1234);
  for (size_t length = 0; length <= 300; ++length) {
    for (TBias bias : {TBias::Random, TBias::MostlyZero, TBias::MostlyOne}) {
      const auto data = MakeGarbage(length, bias, random);
      for (int width : {1, 13, 64, 1728}) {
        SCOPED_TRACE(testing::Message() << "length " << length << " bias " << static_cast<int>(bias)
                                        << " width " << width);
        DecodeGarbageStrip(data.get(), length, width, 1 + static_cast<int>(length % 2));
        if (HasFatalFailure()) return;
      }
    }
  }
}

TEST(FaxRobustness, LongUniformInputsFinish) {
  // All zeros: no code for the run decoders, fill for the G3 mode reader; all ones: endless
  // short codes. Either must end within the input.
  constexpr size_t kLength = 1 << 16;
  for (uint8_t value : {uint8_t{0x00}, uint8_t{0xFF}, uint8_t{0x01}, uint8_t{0x80}}) {
    SCOPED_TRACE(static_cast<int>(value));
    auto data = std::make_unique<uint8_t[]>(kLength);
    std::fill(data.get(), data.get() + kLength, value);
    DecodeGarbageStrip(data.get(), kLength, 1728, 1);
  }
}

TEST(FaxRobustness, OddArgumentsAreSafe) {
  const std::vector<uint8_t> data = {0x00, 0x10, 0x4D, 0x9A};
  std::vector<uint8_t> row(2, 0x5A);
  std::vector<uint8_t> reference(2, 0xFF);
  // A start before the input counts from its start; one past it reads nothing.
  EXPECT_LE(DecodeFaxLine1D(row.data(), data.data(), data.size(), 1, -50, 16), 32);
  EXPECT_EQ(DecodeFaxLine1D(row.data(), data.data(), data.size(), 1, 1000, 16), 32);
  EXPECT_EQ(row, std::vector<uint8_t>(2, 0xFF));
  EXPECT_EQ(
      DecodeFaxLine2D(row.data(), data.data(), data.size(), true, 1, 1000, reference.data(), 16),
      32);
  // No pixels: nothing is written and nothing is read.
  row.assign(2, 0x5A);
  EXPECT_EQ(DecodeFaxLine1D(row.data(), data.data(), data.size(), 1, 3, 0), 3);
  EXPECT_EQ(
      DecodeFaxLine2D(row.data(), data.data(), data.size(), false, 1, 3, reference.data(), -5), 3);
  EXPECT_EQ(DecodeFaxRowMH(row.data(), data.data(), data.size(), 1, 0), 0u);
  EXPECT_EQ(row, std::vector<uint8_t>(2, 0x5A));
  // No input at all.
  EXPECT_EQ(DecodeFaxLine1D(row.data(), nullptr, 0, 1, 0, 16), 0);
  EXPECT_EQ(DecodeFaxRowMH(row.data(), nullptr, 0, 1, 16), 0u);
  EXPECT_EQ(DecodeFaxLine2D(row.data(), nullptr, 0, true, 1, 0, reference.data(), 16), 0);
}

}  // namespace
}  // namespace tw
