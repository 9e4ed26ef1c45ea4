// PackBits unpacking and the row reader: bounded output, input that runs out, short files.
#include "formats/psd/psd_rows.h"

#include <gtest/gtest.h>

#include "imageio/img_stream.h"

namespace tw {
namespace {

using Bytes = std::vector<uint8_t>;

// One unpacking case: the packed input, the row size and the expected row.
struct TUnpackCase {
  const char* what;
  Bytes input;
  size_t rowSize;
  Bytes expected;  // the whole row; bytes not produced stay zero
};

TEST(PSDUnpackBits, UnpacksBoundedRows) {
  // As traced in the cases, a header byte of 0 to 127 copies that many bytes plus one (0x02 gives
  // three bytes), 0xFE repeats the next byte three times, 0x81 repeats it 128 times, and 0x80 is
  // skipped.
  const TUnpackCase cases[] = {
      {"literal then run",
       {0x02, 0x41, 0x42, 0x43, 0xFE, 0x44},
       6,
       {0x41, 0x42, 0x43, 0x44, 0x44, 0x44}},
      {"128 is a no-op",
       {0x80, 0x02, 0x41, 0x42, 0x43, 0xFE, 0x44},
       6,
       {0x41, 0x42, 0x43, 0x44, 0x44, 0x44}},
      {"longest run", {0x81, 0x07}, 128, Bytes(128, 0x07)},
      {"run beyond the row is dropped", {0x81, 0x07, 0x00, 0x09}, 4, {7, 7, 7, 7}},
      {"literal beyond the row is dropped", {0x05, 1, 2, 3, 4, 5, 6}, 3, {1, 2, 3}},
      {"literal cut short keeps what is there", {0x04, 1, 2}, 5, {1, 2, 0, 0, 0}},
      {"run header without its byte", {0x00, 9, 0xFD}, 4, {9, 0, 0, 0}},
      {"empty input", {}, 3, {0, 0, 0}},
  };
  for (const TUnpackCase& c : cases) {
    Bytes row(c.rowSize, 0);
    // The count written never exceeds the row size, even when the input holds more data than the
    // row.
    const size_t written = PSDUnpackBits(c.input, row);
    EXPECT_EQ(row, c.expected) << c.what;
    EXPECT_LE(written, c.rowSize) << c.what;
  }
}

TEST(PSDReadRow, RawRowsLongerThan65535Bytes) {
  // Two raw rows of 70000 bytes, filled with 1 and then 2, which is more than a 16-bit row size
  // can hold.
  Bytes data(70000 * 2);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i / 70000 + 1);
  TImgMemStream stream = TImgMemStream::View(data);
  TPSDInput input(stream);
  TPSDRowTable rows;
  rows.compression = psdRaw;
  rows.rawRowSize = 70000;
  Bytes row, scratch;
  PSDReadRow(input, rows, row, scratch);
  EXPECT_EQ(row, Bytes(70000, 1));
  PSDReadRow(input, rows, row, scratch);
  EXPECT_EQ(row, Bytes(70000, 2));
  // The counter advances once per row read.
  EXPECT_EQ(rows.counter, 2u);
  EXPECT_TRUE(input.Ok());
}

TEST(PSDReadRow, MissingBytesAreZeroNotThePreviousRow) {
  const Bytes data = {1, 2, 3, 4, 5, 6, 7};
  TImgMemStream stream = TImgMemStream::View(data);
  TPSDInput input(stream);
  TPSDRowTable rows;
  rows.compression = psdRaw;
  rows.rawRowSize = 5;
  Bytes row, scratch;
  PSDReadRow(input, rows, row, scratch);
  EXPECT_EQ(row, (Bytes{1, 2, 3, 4, 5}));
  PSDReadRow(input, rows, row, scratch);
  // The bytes that are missing must come out zero, not stale bytes from the first row, and the
  // input is flagged as not Ok.
  EXPECT_EQ(row, (Bytes{6, 7, 0, 0, 0}));
  EXPECT_FALSE(input.Ok());
}

TEST(PSDReadRow, PackBitsRowsFollowTheirTable) {
  // Row 0 packed in 3 bytes, row 1 in 2 bytes; a table entry beyond the data reads nothing.
  const Bytes data = {0x01, 0xAA, 0xBB, 0xFD, 0xCC};
  TImgMemStream stream = TImgMemStream::View(data);
  TPSDInput input(stream);
  TPSDRowTable rows;
  rows.compression = psdPackBits;
  rows.rawRowSize = 4;
  rows.packedLengths = {3, 2, 9};
  Bytes row, scratch;
  PSDReadRow(input, rows, row, scratch);
  // 0x01 copies two literal bytes, and the remaining two bytes of the 4-byte row stay zero.
  EXPECT_EQ(row, (Bytes{0xAA, 0xBB, 0, 0}));
  PSDReadRow(input, rows, row, scratch);
  // 0xFD repeats 0xCC four times, filling the row exactly.
  EXPECT_EQ(row, (Bytes{0xCC, 0xCC, 0xCC, 0xCC}));
  PSDReadRow(input, rows, row, scratch);
  // The third table entry of 9 runs past the data, so the row is all zeros.
  EXPECT_EQ(row, (Bytes{0, 0, 0, 0}));
}

TEST(PSDReadRow, ZipRowsReadNothingAndAreZero) {
  const Bytes data = {9, 9, 9, 9};
  TImgMemStream stream = TImgMemStream::View(data);
  TPSDInput input(stream);
  TPSDRowTable rows;
  rows.compression = psdZip;
  rows.rawRowSize = 2;
  Bytes row = {5, 5}, scratch;
  PSDReadRow(input, rows, row, scratch);
  EXPECT_EQ(row, (Bytes{0, 0}));
  // Zip rows consume no input and overwrite the earlier 5, 5 with zeros.
  EXPECT_EQ(stream.Position(), 0);
}

TEST(PSDDataCanFill, BoundsWhatAHeaderMayClaim) {
  // Raw data needs the full product: 100 x 10 = 1000 bytes passes and 999 fails.
  EXPECT_TRUE(PSDDataCanFill(psdRaw, 100, 10, 1000));
  EXPECT_FALSE(PSDDataCanFill(psdRaw, 100, 10, 999));
  // A 128-byte row can pack into two bytes as one longest run, so 2 bytes suffice.
  EXPECT_TRUE(PSDDataCanFill(psdPackBits, 128, 1, 2));
  EXPECT_FALSE(PSDDataCanFill(psdPackBits, 128 * 1000, 1000, 100));
  // 2^40 x 2^40 overflows 64 bits, and the check must refuse rather than wrap around to a small
  // size.
  EXPECT_FALSE(PSDDataCanFill(psdRaw, uint64_t{1} << 40, uint64_t{1} << 40, ~uint64_t{0}));
}

}  // namespace
}  // namespace tw
