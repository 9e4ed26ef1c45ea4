// The default TIFF LZW decoder: code reading, table building, width changes, row hand-out and
// failures, on code streams written by a small test encoder.
#include "formats/tiff/decompress/lzw_decoder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "formats/tiff/decompress/bit_reverse.h"
#include "imageio/params.h"

namespace tw::test {
namespace {

// Packs codes most significant bit first, each with its own width.
std::vector<uint8_t> PackCodes(const std::vector<std::pair<int, int>>& codesAndWidths) {
  std::vector<uint8_t> out;
  uint64_t bits = 0;
  int count = 0;
  for (auto [code, width] : codesAndWidths) {
    bits = (bits << width) | static_cast<uint64_t>(code);
    count += width;
    while (count >= 8) {
      out.push_back(static_cast<uint8_t>(bits >> (count - 8)));
      count -= 8;
    }
  }
  if (count > 0) out.push_back(static_cast<uint8_t>(bits << (8 - count)));
  return out;
}

std::vector<uint8_t> Pack9(const std::vector<int>& codes) {
  std::vector<std::pair<int, int>> withWidth;
  for (int c : codes) withWidth.emplace_back(c, 9);
  return PackCodes(withWidth);
}

// Decodes rows of lineSize bytes until `rows` rows or a failure; failure gives "FAIL".
std::vector<std::string> DecodeRows(const std::vector<uint8_t>& data, int lineSize, int rows,
                                    int fillOrder = 1) {
  std::unique_ptr<TLZWStateBase> state;
  std::vector<std::string> out;
  for (int r = 0; r < rows; ++r) {
    const uint8_t* row = TIFFLZWDecompress(data.data(), data.size(), lineSize, state, fillOrder);
    if (row == nullptr) {
      out.push_back("FAIL");
      break;
    }
    out.emplace_back(reinterpret_cast<const char*>(row), static_cast<size_t>(lineSize));
  }
  EXPECT_EQ(TIFFLZWDecompress(nullptr, 0, 0, state, fillOrder), nullptr);
  EXPECT_EQ(state, nullptr);
  return out;
}

TEST(LzwDecoder, IsTheDefaultDecoder) {
  EXPECT_EQ(DefTIFF_LZWDECOMPFUNC, &TIFFLZWDecompress);
  EXPECT_EQ(TIOParamsVals().TIFF_LZWDecompFunc(), &TIFFLZWDecompress);
}

TEST(LzwDecoder, TableCodesAndRowsCarryingOver) {
  struct TCase {
    const char* what;
    std::vector<int> codes;
    int lineSize;
    int rows;
    std::vector<std::string> expected;
  };
  const std::vector<TCase> cases = {
      {"entry 258 = AB", {256, 65, 66, 258, 257}, 4, 1, {"ABAB"}},
      {"bytes beyond a row start the next", {256, 65, 66, 258, 257}, 2, 2, {"AB", "AB"}},
      {"code equal to next code (KwKwK)", {256, 65, 258, 257}, 3, 1, {"AAA"}},
      {"clear in the middle resets the table", {256, 65, 66, 256, 67, 258, 257}, 5, 1, {"ABCCC"}},
      {"early end of information pads with zeros", {256, 65, 257}, 3, 1, {std::string("A\0\0", 3)}},
      {"code beyond the table ends the row quietly",
       {256, 65, 300, 66},
       2,
       1,
       {std::string("A\0", 2)}},
      {"repeated clears", {256, 256, 65, 66, 258, 257}, 4, 1, {"ABAB"}},
      {"stream without a leading clear", {65, 66, 258, 257}, 4, 1, {"ABAB"}},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(DecodeRows(Pack9(c.codes), c.lineSize, c.rows), c.expected) << c.what;
}

TEST(LzwDecoder, ImpossibleCodeAfterClearFails) {
  EXPECT_EQ(DecodeRows(Pack9({256, 259}), 2, 1), std::vector<std::string>{"FAIL"});
}

TEST(LzwDecoder, FillOrderTwoReadsReversedBytes) {
  std::vector<uint8_t> data = Pack9({256, 65, 66, 258, 257});
  ReverseBitsInPlace(data.data(), data.size());
  EXPECT_EQ(DecodeRows(data, 4, 1, 2), std::vector<std::string>{"ABAB"});
}

// Clear, then literals: the first adds no entry, every later one adds one. After the literal
// that makes the next code 511 the codes are 10 bits wide.
TEST(LzwDecoder, SwitchesToTenBitsOneCodeEarly) {
  std::vector<std::pair<int, int>> codes = {{256, 9}};
  std::string expected;
  for (int i = 0; i < 300; ++i) {
    const int literal = (i * 7) % 256;
    // Codes 0 .. 253 are read at 9 bits; the entry added by code 253 makes the next code 511.
    codes.emplace_back(literal, i <= 253 ? 9 : 10);
    expected.push_back(static_cast<char>(literal));
  }
  codes.emplace_back(257, 10);
  const std::vector<uint8_t> data = PackCodes(codes);
  EXPECT_EQ(DecodeRows(data, 300, 1), std::vector<std::string>{expected});
}

TEST(LzwDecoder, TableOverflowFails) {
  // 12-bit literals without a clear fill the table past its last entry.
  std::vector<std::pair<int, int>> codes = {{256, 9}, {0, 9}};
  for (int i = 1; i < 5000; ++i) {
    const int nextCode = 258 + i - 1;  // before code i is read
    const int width = nextCode < 511 ? 9 : nextCode < 1023 ? 10 : nextCode < 2047 ? 11 : 12;
    codes.emplace_back(i % 256, width);
  }
  const std::vector<std::string> rows = DecodeRows(PackCodes(codes), 5000, 1);
  EXPECT_EQ(rows, std::vector<std::string>{"FAIL"});
}

TEST(LzwDecoder, NeverReadsPastTheStrip) {
  // The strip ends inside a code: the row is padded, nothing beyond the bytes is read (the
  // test runs under the address sanitizer with an exactly sized heap buffer).
  const std::vector<uint8_t> full = Pack9({256, 65, 66, 67, 68});
  auto exact = std::make_unique<uint8_t[]>(3);
  std::copy(full.begin(), full.begin() + 3, exact.get());
  std::unique_ptr<TLZWStateBase> state;
  const uint8_t* row = TIFFLZWDecompress(exact.get(), 3, 4, state, 1);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row[0], 'A');
  EXPECT_EQ(row[3], 0);
  TIFFLZWDecompress(nullptr, 0, 0, state, 1);
}

}  // namespace
}  // namespace tw::test
