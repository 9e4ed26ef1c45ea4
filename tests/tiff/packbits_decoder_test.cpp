// PackBits rows: runs, literals, the no-op header, runs cut at the row's end, input that runs
// out, and fill order 2.
#include "formats/tiff/decompress/packbits_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/tiff/decompress/bit_reverse.h"

namespace tw::test {
namespace {

// Each decoded row is kept as text so that failures print readably, and consumed is the input
// position once the last row is done.
struct TRows {
  std::vector<std::string> rows;
  size_t consumed;
};

// One row buffer, pre-filled with '.', is reused for every row, so any byte the decoder leaves
// unwritten shows either '.' or what the previous row held. position is carried from call to call,
// so each row starts where the last one stopped.
TRows Decode(std::vector<uint8_t> data, size_t rowBytes, int rows, int fillOrder = 1) {
  TRows out{{}, 0};
  size_t position = 0;
  std::string row(rowBytes, '.');
  for (int r = 0; r < rows; ++r) {
    DecodePackBitsRow(reinterpret_cast<uint8_t*>(row.data()), rowBytes, data.data(), data.size(),
                      position, fillOrder);
    out.rows.push_back(row);
  }
  out.consumed = position;
  return out;
}

// Header 0xFE (-2) repeats the next byte 3 times, and 0x02 copies 3 literals. In "does not carry",
// 0xFC asks for 5 'A's into a 3-byte row; the surplus is dropped, so row 2 gets "ab" and keeps the
// previous 'A'.
TEST(PackBits, RowsFromRunsAndLiterals) {
  struct TCase {
    const char* what;
    std::vector<uint8_t> data;
    size_t rowBytes;
    int rows;
    std::vector<std::string> expected;
  };
  const std::vector<TCase> cases = {
      {"run of three then three literals", {0xFE, 0x41, 0x02, 0x61, 0x62, 0x63}, 6, 1, {"AAAabc"}},
      {"header 0x80 is skipped",
       {0x80, 0xFE, 0x41, 0x80, 0x02, 0x61, 0x62, 0x63},
       6,
       1,
       {"AAAabc"}},
      {"a run does not carry into the next row",
       {0xFC, 0x41, 0x01, 0x61, 0x62},
       3,
       2,
       {"AAA", "abA"}},
      {"a literal longer than the row is consumed and cut",
       {0x03, 0x61, 0x62, 0x63, 0x64, 0x00, 0x65},
       2,
       2,
       {"ab", "eb"}},
      {"input that runs out keeps the rest of the row", {0x03, 0x61, 0x62}, 4, 1, {"ab.."}},
      {"a run header without its byte writes nothing", {0x00, 0x61, 0xFE}, 3, 1, {"a.."}},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(Decode(c.data, c.rowBytes, c.rows).rows, c.expected) << c.what;
}

// Every byte, headers included, is bit-reversed beforehand, so fill order 2 must reverse all of
// them back. A consumed count of 6 shows that the whole input was read.
TEST(PackBits, FillOrderTwoReversesHeadersAndData) {
  std::vector<uint8_t> data = {0xFE, 0x41, 0x02, 0x61, 0x62, 0x63};
  ReverseBitsInPlace(data.data(), data.size());
  const TRows out = Decode(data, 6, 1, 2);
  EXPECT_EQ(out.rows, std::vector<std::string>{"AAAabc"});
  EXPECT_EQ(out.consumed, 6u);
}

}  // namespace
}  // namespace tw::test
