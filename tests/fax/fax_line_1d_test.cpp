// One-dimensional lines: runs of both colours, end-of-line handling, truncation, modified
// Huffman rows and the second fill order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fax/fax_test_encoder.h"
#include "fax/fax_test_strip.h"
#include "formats/tiff/fax/fax_code_tables.h"
#include "formats/tiff/fax/fax_decoder.h"

namespace tw {
namespace {

using namespace faxtest;

const std::string kEol = kFaxEndOfLineBits;

struct TLine {
  TPixels pixels;
  int64_t endBit;
};

TLine Decode1D(const std::vector<uint8_t>& data, int width, int64_t startBit = 0) {
  // One guard byte past the row must survive.
  std::vector<uint8_t> row((static_cast<size_t>(width) + 7) / 8 + 1, 0xA5);
  const int64_t end = DecodeFaxLine1D(row.data(), data.data(), data.size(), 1, startBit, width);
  EXPECT_EQ(row.back(), 0xA5) << "wrote past the row";
  row.pop_back();
  return {UnpackRow(row, width), end};
}

TLine Decode1DBits(const std::string& bits, int width) {
  TBitWriter writer;
  writer.Put(bits);
  return Decode1D(writer.Bytes(), width);
}

TEST(FaxLine1D, RowsRoundTripThroughTheRunCodes) {
  const std::vector<std::string> pictures = {
      "........",
      "XXXXXXXX",
      "X.X.X.X.X.X.X.X.X",
      "...XXX...XXX...",
      "X",
      ".",
      "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX..",
      std::string(63, '.') + std::string(64, 'X') + std::string(65, '.') + "X",
      std::string(1728, 'X') + std::string(1729, '.') + std::string(1791, 'X'),
      std::string(2560, '.') + std::string(2561, 'X') + std::string(2623, '.') +
          std::string(2624, 'X') + std::string(6000, '.'),
  };
  for (const std::string& picture : pictures) {
    SCOPED_TRACE(picture.substr(0, 40));
    const TPixels row = RowFromText(picture);
    TBitWriter writer;
    EncodeRow1D(writer, row);
    const TLine line = Decode1D(writer.Bytes(), static_cast<int>(row.size()));
    EXPECT_EQ(line.pixels, row);
    EXPECT_EQ(line.endBit, writer.BitCount());
  }
}

TEST(FaxLine1D, ExtendedMakeUpCodesServeBothColours) {
  // White 1792 + 10: 1802 white pixels, whatever follows.
  TLine line = Decode1DBits("00000001000 00111" + kEol, 1802);
  EXPECT_EQ(line.pixels, TPixels(1802, false));
  EXPECT_EQ(line.endBit, 16);

  // White 0, then black 1792 + 10.
  line = Decode1DBits("00110101 00000001000 0000100", 1802);
  EXPECT_EQ(line.pixels, TPixels(1802, true));

  // White 1792 + 10 then black 8 in a wider row.
  line = Decode1DBits("00000001000 00111 000101", 1810);
  TPixels expected(1810, false);
  for (size_t x = 1802; x < 1810; ++x) expected[x] = true;
  EXPECT_EQ(line.pixels, expected);
}

TEST(FaxLine1D, LeadingEndOfLineIsSkippedWithItsFill) {
  const std::string row = "0111 11 0111";  // white 2, black 2, white 2
  const TPixels expected = RowFromText("..XX..");
  for (int fill : {0, 1, 7, 20, 27}) {
    SCOPED_TRACE(fill);
    const std::string bits = std::string(static_cast<size_t>(fill), '0') + kEol + row;
    const TLine line = Decode1DBits(bits, 6);
    EXPECT_EQ(line.pixels, expected);
    TBitWriter writer;
    writer.Put(bits);
    EXPECT_EQ(line.endBit, writer.BitCount());
  }
}

TEST(FaxLine1D, SecondEndOfLineAtTheStartEndsTheLine) {
  const TLine line = Decode1DBits(kEol + kEol + "0111 11 0111", 6);
  EXPECT_EQ(line.pixels, TPixels(6, false));
  EXPECT_EQ(line.endBit, 24);
}

TEST(FaxLine1D, EndOfLineInsideTheLineEndsIt) {
  // After white 2 the current colour is black, and the rest of the row turns black; after
  // white 2, black 2 it is white, and the rest stays white.
  TLine line = Decode1DBits("0111" + kEol + "0111", 8);
  EXPECT_EQ(line.pixels, RowFromText("..XXXXXX"));
  EXPECT_EQ(line.endBit, 16);

  line = Decode1DBits("0111 11" + kEol, 8);
  EXPECT_EQ(line.pixels, RowFromText("..XX...."));
  EXPECT_EQ(line.endBit, 18);
}

TEST(FaxLine1D, TruncatedInputEndsTheLineByTheEndOfLineRule) {
  struct TCase {
    std::string bits;  // whole bytes, so the padding is explicit
    const char* expected;
    int64_t endBit;
  };
  const TCase cases[] = {
      // white 2, black 3, then zero padding: the colour is white, the rest stays white
      {"0111 10 00", "..XXX.....", 8},
      // white 2, black 3, white 1, padding: the colour is black, the rest turns black
      {"0111 10 000111 00", "..XXX.XXXX", 16},
      // white 2, black 3, white 2, then "000001" which only bits past the end would complete
      // (as black 13): no code is taken from beyond the input
      {"0111 10 0111 000001", "..XXX..XXX", 10},
      {"", "..........", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.bits);
    const TLine line = Decode1DBits(c.bits, 10);
    EXPECT_EQ(line.pixels, RowFromText(c.expected));
    EXPECT_EQ(line.endBit, c.endBit);
  }
}

TEST(FaxLine1D, RunsLongerThanTheRowAreCut) {
  // White 3, black 20 in a row of 10; the next row's codes follow directly.
  const TLine line = Decode1DBits("1000 00001101000 0111", 10);
  EXPECT_EQ(line.pixels, RowFromText("...XXXXXXX"));
  EXPECT_EQ(line.endBit, 15);
}

TEST(FaxLine1D, StripOfRowsWithLeadingEndsOfLine) {
  const std::vector<TPixels> image = MakeRandomImage(203, 24, 7);
  const std::vector<uint8_t> strip = EncodeStrip(TFaxCoding::G3OneD, image);
  EXPECT_EQ(DecodeStrip(TFaxCoding::G3OneD, strip, 203, 24), image);
}

TEST(FaxRowMH, RowsStartAtByteBoundaries) {
  const std::vector<TPixels> image = {RowFromText("..X"), RowFromText("XXXXXXXXXXXXXXXXXXXX"),
                                      RowFromText("...X.X"), RowFromText("")};
  const int width = 13;
  std::vector<TPixels> rows;
  for (TPixels row : image) {
    row.resize(width, false);
    rows.push_back(row);
  }
  const std::vector<uint8_t> strip = EncodeStrip(TFaxCoding::ModifiedHuffman, rows);

  size_t position = 0;
  for (const TPixels& expected : rows) {
    TBitWriter one;
    EncodeRow1D(one, expected);
    std::vector<uint8_t> row(2, 0);
    // The bytes left in the strip are passed; only the row's own bytes are used.
    const size_t used =
        DecodeFaxRowMH(row.data(), strip.data() + position, strip.size() - position, 1, width);
    EXPECT_EQ(used, static_cast<size_t>((one.BitCount() + 7) / 8));
    EXPECT_EQ(UnpackRow(row, width), expected);
    position += used;
  }
  EXPECT_EQ(position, strip.size());

  const std::vector<TPixels> random = MakeRandomImage(1999, 20, 11);
  EXPECT_EQ(DecodeStrip(TFaxCoding::ModifiedHuffman,
                        EncodeStrip(TFaxCoding::ModifiedHuffman, random), 1999, 20),
            random);
}

TEST(FaxRowMH, NeverReportsMoreBytesThanItWasGiven) {
  std::vector<uint8_t> row(2);
  const std::vector<uint8_t> cut = {0x8F};  // white 3, then a cut black code
  EXPECT_LE(DecodeFaxRowMH(row.data(), cut.data(), cut.size(), 1, 16), 1u);
  EXPECT_EQ(DecodeFaxRowMH(row.data(), cut.data(), 0, 1, 16), 0u);
}

TEST(FaxFillOrder, SecondFillOrderReadsBitReversedBytes) {
  const std::vector<TPixels> image = MakeRandomImage(301, 16, 3);
  for (TFaxCoding coding :
       {TFaxCoding::ModifiedHuffman, TFaxCoding::G3OneD, TFaxCoding::G3TwoD, TFaxCoding::G4}) {
    SCOPED_TRACE(static_cast<int>(coding));
    const std::vector<uint8_t> strip = EncodeStrip(coding, image);
    EXPECT_EQ(DecodeStrip(coding, ReverseBitsOfBytes(strip), 301, 16, 2), image);
    EXPECT_EQ(DecodeStrip(coding, strip, 301, 16, 1), image);
  }
}

}  // namespace
}  // namespace tw
