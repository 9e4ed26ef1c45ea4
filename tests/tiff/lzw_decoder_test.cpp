// The default TIFF LZW decoder: code reading, table building, width changes, row hand-out and
// failures, on code streams written by a small test encoder.
#include "formats/tiff/decompress/lzw_decoder.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "formats/tiff/decompress/bit_reverse.h"
#include "imageio/params.h"
#include "tests/support/lzw_encoder.h"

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

// Packs codes least significant bit first, as very old writers did, each with its own width.
std::vector<uint8_t> PackCodesLowFirst(const std::vector<std::pair<int, int>>& codesAndWidths) {
  std::vector<uint8_t> out;
  uint64_t bits = 0;
  int count = 0;
  for (auto [code, width] : codesAndWidths) {
    bits |= static_cast<uint64_t>(code) << count;
    count += width;
    for (; count >= 8; count -= 8, bits >>= 8) out.push_back(static_cast<uint8_t>(bits));
  }
  if (count > 0) out.push_back(static_cast<uint8_t>(bits));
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

// Strips of very old writers: codes least significant bit first, widened when the next code
// reaches 512, 1024 and 2048 rather than one code before.
TEST(LzwDecoder, OldFormSwitchesToTenBitsAtFiveHundredTwelve) {
  std::vector<std::pair<int, int>> codes = {{256, 9}};
  std::string expected;
  for (int i = 0; i < 300; ++i) {
    const int literal = (i * 7) % 256;
    // Codes 0 .. 254 are read at 9 bits; the entry added by code 254 makes the next code 512.
    codes.emplace_back(literal, i <= 254 ? 9 : 10);
    expected.push_back(static_cast<char>(literal));
  }
  codes.emplace_back(257, 10);
  EXPECT_EQ(DecodeRows(PackCodesLowFirst(codes), 300, 1), std::vector<std::string>{expected});
}

TEST(LzwDecoder, OldFormTableCodesAndFailures) {
  struct TCase {
    const char* what;
    std::vector<int> codes;
    int lineSize;
    std::string expected;  // "FAIL" for an impossible stream
  };
  const std::vector<TCase> cases = {
      {"entry 258 = AB", {256, 65, 66, 258, 257}, 4, "ABAB"},
      {"code equal to next code (KwKwK)", {256, 65, 258, 257}, 3, "AAA"},
      {"clear in the middle resets the table", {256, 65, 66, 256, 67, 258, 257}, 5, "ABCCC"},
      {"early end of information pads with zeros", {256, 65, 257}, 3, std::string("A\0\0", 3)},
      {"code beyond the table ends the row quietly", {256, 65, 300, 66}, 2, std::string("A\0", 2)},
      {"a table code right after Clear is impossible", {256, 259}, 2, "FAIL"},
  };
  for (const TCase& c : cases) {
    std::vector<std::pair<int, int>> codes;
    for (int code : c.codes) codes.emplace_back(code, 9);
    const std::vector<uint8_t> strip = PackCodesLowFirst(codes);
    EXPECT_EQ(DecodeRows(strip, c.lineSize, 1), std::vector<std::string>{c.expected}) << c.what;
    std::vector<uint8_t> reversed = strip;
    ReverseBitsInPlace(reversed.data(), reversed.size());
    EXPECT_EQ(DecodeRows(reversed, c.lineSize, 1, 2), std::vector<std::string>{c.expected})
        << c.what << ", fill order 2";
  }
}

TEST(LzwDecoder, OldFormTableOverflowFails) {
  // 12-bit literals without a clear fill the table past its last entry.
  std::vector<std::pair<int, int>> codes = {{256, 9}, {0, 9}};
  for (int i = 1; i < 5000; ++i) {
    const int nextCode = 258 + i - 1;  // before code i is read
    const int width = nextCode < 512 ? 9 : nextCode < 1024 ? 10 : nextCode < 2048 ? 11 : 12;
    codes.emplace_back(i % 256, width);
  }
  EXPECT_EQ(DecodeRows(PackCodesLowFirst(codes), 5000, 1), std::vector<std::string>{"FAIL"});
}

// Bytes that an encoder turns into many table entries (random ones: nearly every pair is new)
// or into long strings (runs), so that strips pass the width changes at 512, 1024 and 2048.
std::vector<uint8_t> TestBytes(bool runs, size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i)
    bytes[i] = runs ? static_cast<uint8_t>((i / (1 + i % 97)) % 5) : static_cast<uint8_t>(random());
  return bytes;
}

TEST(LzwDecoder, OldFormStripsRoundTrip) {
  struct TCase {
    const char* what;
    bool runs;
    size_t size;
    int clearAt;  // 4094: no Clear within these sizes but the leading one
    int lineSize;
  };
  const std::vector<TCase> cases = {
      {"one short row", false, 40, 4094, 40},
      {"rows of one byte", false, 300, 4094, 1},
      {"past 512, odd rows", false, 700, 4094, 7},
      {"past 1024", false, 1500, 4094, 100},
      {"past 2048, no Clear", false, 3500, 4094, 3500},
      {"past 2048, rows longer than a string", false, 3500, 4094, 5000},
      {"full tables, Clears", false, 20000, 4094, 1000},
      {"full tables to the last code, Clears", false, 20000, 4096, 333},
      {"frequent Clears", false, 5000, 300, 64},
      {"long strings", true, 60000, 4094, 600},
      {"long strings, Clears", true, 60000, 600, 4096},
  };
  for (const TCase& c : cases) {
    const std::vector<uint8_t> bytes = TestBytes(c.runs, c.size, 11);
    TLzwEncoding how;
    how.oldForm = true;
    how.clearAt = c.clearAt;
    std::vector<uint8_t> strip = EncodeLzw(bytes, how);
    for (int fillOrder : {1, 2}) {
      if (fillOrder == 2) ReverseBitsInPlace(strip.data(), strip.size());
      const int rows = static_cast<int>((c.size + static_cast<size_t>(c.lineSize) - 1) /
                                        static_cast<size_t>(c.lineSize));
      std::string expected(bytes.begin(), bytes.end());
      expected.resize(static_cast<size_t>(rows) * static_cast<size_t>(c.lineSize), '\0');
      std::string decoded;
      for (const std::string& row : DecodeRows(strip, c.lineSize, rows, fillOrder)) decoded += row;
      EXPECT_TRUE(decoded == expected) << c.what << ", fill order " << fillOrder;
    }
  }
}

// Only a first byte 0 with the low bit of the second set marks the old form: a stream of
// today's form that opens with the literal 0 and no Clear gives a first byte 0 too.
TEST(LzwDecoder, FirstByteZeroAloneIsTodaysForm) {
  const std::vector<uint8_t> strip = Pack9({0, 65, 66, 259, 257});
  ASSERT_EQ(strip[0], 0);
  ASSERT_EQ(strip[1] & 1, 0);
  EXPECT_EQ(DecodeRows(strip, 5, 1), std::vector<std::string>{std::string("\0ABAB", 5)});
}

}  // namespace
}  // namespace tw::test
