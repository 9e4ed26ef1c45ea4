// Two-dimensional lines: each mode by hand-assembled bits, uncompressed mode, G3 lines with
// tag bits and G4 strips round-tripped through the test encoder.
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
  TPixels reference;  // the reference line after the call
  int64_t endBit;
};

TLine Decode2D(const std::string& bits, const std::string& reference, bool g3Mode,
               int64_t startBit = 0) {
  TBitWriter writer;
  writer.Put(bits);
  const std::vector<uint8_t> data = writer.Bytes();
  const int width = static_cast<int>(reference.size());
  std::vector<uint8_t> referenceLine = PackRow(RowFromText(reference));
  std::vector<uint8_t> row(referenceLine.size() + 1, 0xA5);  // one guard byte
  const int64_t end = DecodeFaxLine2D(row.data(), data.data(), data.size(), g3Mode, 1, startBit,
                                      referenceLine.data(), width);
  EXPECT_EQ(row.back(), 0xA5) << "wrote past the row";
  row.pop_back();
  return {UnpackRow(row, width), UnpackRow(referenceLine, width), end};
}

TEST(FaxLine2D, ModesDrawAgainstTheReferenceLine) {
  struct TCase {
    const char* name;
    const char* bits;
    const char* reference;
    const char* expected;
  };
  const TCase cases[] = {
      {"horizontal on a white reference", "001 1011 011 1", "................", "....XXXX........"},
      {"VR1 VR2 V0", "011 000011 1", "....XXXX........", ".....XXXXX......"},
      {"VL1 VL2 V0", "010 000010 1", "....XXXX........", "...XXX.........."},
      {"VL3 VR3 V0", "0000010 0000011 1", "....XXXX........", ".XXXXXXXXXX....."},
      {"white pass", "0001 1", "..XX............", "................"},
      {"black pass", "000010 0001 1 1", "..XX......XX....", "XXXXXXXXXXXX...."},
      {"a change at pixel 0", "1 1 1 1 1", "XX....XX........", "XX....XX........"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TLine line = Decode2D(c.bits, c.reference, false);
    EXPECT_EQ(line.pixels, RowFromText(c.expected));
    EXPECT_EQ(line.reference, line.pixels);
    TBitWriter bits;
    bits.Put(c.bits);
    EXPECT_EQ(line.endBit, bits.BitCount());
  }
}

TEST(FaxLine2D, UncompressedModeWritesLiteralPixels) {
  const std::string white(16, '.');
  // 2-D entry; black; white + black; five white; exit with one white and tag 1 (go on black);
  // V0 draws black to the end.
  TLine line = Decode2D("0000001111 1 01 000001 00000001 1 1", white, false);
  EXPECT_EQ(line.pixels, RowFromText("X.X......XXXXXXX"));
  EXPECT_EQ(line.endBit, 29);

  // 1-D entry; four white and a black, ten white, then a white and a black that falls past the
  // row: the mode ends at the end of the row.
  line = Decode2D("000000001111 00001 000001 000001 01", white, false);
  EXPECT_EQ(line.pixels, RowFromText("....X..........."));

  // Exit with no white pixel and tag 0, then horizontal white 2 black 2, then V0.
  line = Decode2D("0000001111 00001 0000001 0 001 0111 11 1", white, false);
  EXPECT_EQ(line.pixels, RowFromText("....X..XX......."));
}

TEST(FaxLine2D, G3EndOfLineAtTheStartIsFollowedByTheTagBit) {
  const std::string reference = "....XXXX........";
  // Tag 1: the line is one-dimensional (white 2, black 2, white 12).
  TLine line = Decode2D(kEol + "1 0111 11 001000", reference, true);
  EXPECT_EQ(line.pixels, RowFromText("..XX............"));
  EXPECT_EQ(line.reference, line.pixels);
  EXPECT_EQ(line.endBit, 25);

  // Tag 0: two-dimensional codes follow (VR1 VR2 V0 against the reference).
  line = Decode2D(kEol + "0 011 000011 1", reference, true);
  EXPECT_EQ(line.pixels, RowFromText(".....XXXXX......"));

  // Fill zeros before the end of line, as byte-aligned writers put them.
  line = Decode2D("0000000" + kEol + "0 011 000011 1", reference, true);
  EXPECT_EQ(line.pixels, RowFromText(".....XXXXX......"));
  EXPECT_EQ(line.endBit, 30);
}

TEST(FaxLine2D, EndOfLineInsideTheLineIsLeftForTheNextLine) {
  const std::string white(16, '.');
  // VL3 from the end of the white reference leaves black as the colour at 13: the rest of the
  // row turns black; the position stays before the end of line.
  TLine line = Decode2D(kEol + "0 0000010" + kEol + "1 0111 11 001000", white, true);
  EXPECT_EQ(line.pixels, RowFromText(".............XXX"));
  EXPECT_EQ(line.endBit, 20);

  // The next line starts with that end of line and reads its tag.
  line = Decode2D(kEol + "0 0000010" + kEol + "1 0111 11 001000", white, true, 20);
  EXPECT_EQ(line.pixels, RowFromText("..XX............"));

  // An end of line where a horizontal run is expected also ends the line before it.
  line = Decode2D("001 1011" + kEol + "1", white, false);
  EXPECT_EQ(line.pixels, RowFromText("................"));
  EXPECT_EQ(line.endBit, 7);
}

TEST(FaxLine2D, TruncatedInputLeavesTheRestWhite) {
  const std::string white(16, '.');
  for (bool g3 : {false, true}) {
    SCOPED_TRACE(g3);
    // Horizontal white 4 black 4; the data ends (zero padding to the byte).
    TLine line = Decode2D("001 1011 011", white, g3);
    EXPECT_EQ(line.pixels, RowFromText("....XXXX........"));
    EXPECT_EQ(line.endBit, 16);
    // VL3 leaves black as the colour at 13, then the data ends: no black fill.
    line = Decode2D("0000010", white, g3);
    EXPECT_EQ(line.pixels, TPixels(16, false));
  }
}

TEST(FaxLine2D, G4StripsRoundTrip) {
  for (int width : {1, 7, 8, 9, 63, 203, 1728, 2600}) {
    SCOPED_TRACE(width);
    const std::vector<TPixels> image = MakeRandomImage(width, 24, static_cast<uint32_t>(width));
    const std::vector<uint8_t> strip = EncodeStrip(TFaxCoding::G4, image);
    EXPECT_EQ(DecodeStrip(TFaxCoding::G4, strip, width, 24), image);
  }
}

TEST(FaxLine2D, G3TwoDimensionalStripsRoundTrip) {
  for (int oneDEvery : {1, 2, 4, 1000}) {
    SCOPED_TRACE(oneDEvery);
    const std::vector<TPixels> image = MakeRandomImage(517, 20, 5);
    const std::vector<uint8_t> strip = EncodeStrip(TFaxCoding::G3TwoD, image, oneDEvery);
    EXPECT_EQ(DecodeStrip(TFaxCoding::G3TwoD, strip, 517, 20), image);
  }
}

TEST(FaxLine2D, G3ByteAlignedEndsOfLineRoundTrip) {
  const std::vector<TPixels> image = MakeRandomImage(300, 16, 9);
  TBitWriter out;
  TPixels reference(300, false);
  for (size_t y = 0; y < image.size(); ++y) {
    while ((out.BitCount() + 12) % 8 != 0) out.Put("0");
    out.Put(kEol);
    if (y % 3 == 0) {
      out.Put("1");
      EncodeRow1D(out, image[y]);
    } else {
      out.Put("0");
      EncodeRow2D(out, image[y], reference);
    }
    reference = image[y];
  }
  EXPECT_EQ(DecodeStrip(TFaxCoding::G3TwoD, out.Bytes(), 300, 16), image);
}

}  // namespace
}  // namespace tw
