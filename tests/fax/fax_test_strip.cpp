/*
 * Runs whole strips through the decoder and the test encoder in the four codings. DecodeStrip
 * works like a row loop: modified Huffman rows advance a byte offset by each returned count, while
 * the other codings feed each returned bit position into the next call. EncodeStrip adds each
 * coding's framing around the row encoders and keeps the previous row as reference.
 */
#include "fax/fax_test_strip.h"

#include "formats/tiff/fax/fax_code_tables.h"
#include "formats/tiff/fax/fax_decoder.h"

namespace tw::faxtest {

TPixels UnpackRow(const std::vector<uint8_t>& row, int width) {
  TPixels pixels(static_cast<size_t>(width));
  for (int x = 0; x < width; ++x) {
    // A clear bit is black, the inverse of PackRow; padding bits are not read.
    pixels[static_cast<size_t>(x)] = (row[static_cast<size_t>(x / 8)] & (0x80u >> (x % 8))) == 0;
  }
  return pixels;
}

std::vector<TPixels> DecodeStrip(TFaxCoding coding, const std::vector<uint8_t>& data, int width,
                                 int rows, int fillOrder) {
  const size_t rowBytes = (static_cast<size_t>(width) + 7) / 8;
  // The decoder leaves each decoded row in this buffer, as the 2-D tests check, so it serves as
  // the next row's reference.
  std::vector<uint8_t> reference(rowBytes, 0xFF);
  std::vector<TPixels> image;
  int64_t bitPos = 0;
  size_t dataPos = 0;
  for (int y = 0; y < rows; ++y) {
    // 0x55 mixes both colours, so pixels the decoder leaves unwritten show up as a mismatch.
    std::vector<uint8_t> row(rowBytes, 0x55);
    switch (coding) {
      case TFaxCoding::ModifiedHuffman:
        // Once the bytes run out, fewer rows than asked are returned.
        if (dataPos >= data.size()) return image;
        dataPos += DecodeFaxRowMH(row.data(), data.data() + dataPos, data.size() - dataPos,
                                  fillOrder, width);
        break;
      case TFaxCoding::G3OneD:
        bitPos = DecodeFaxLine1D(row.data(), data.data(), data.size(), fillOrder, bitPos, width);
        break;
      case TFaxCoding::G3TwoD:
      case TFaxCoding::G4:
        bitPos = DecodeFaxLine2D(row.data(), data.data(), data.size(), coding == TFaxCoding::G3TwoD,
                                 fillOrder, bitPos, reference.data(), width);
        break;
    }
    image.push_back(UnpackRow(row, width));
  }
  return image;
}

std::vector<uint8_t> EncodeStrip(TFaxCoding coding, const std::vector<TPixels>& rows,
                                 int oneDEvery) {
  TBitWriter out;
  TPixels reference(rows.empty() ? 0 : rows.front().size(), false);
  for (size_t y = 0; y < rows.size(); ++y) {
    switch (coding) {
      case TFaxCoding::ModifiedHuffman:
        EncodeRow1D(out, rows[y]);
        out.AlignToByte();
        break;
      case TFaxCoding::G3OneD:
        out.Put(kFaxEndOfLineBits);
        EncodeRow1D(out, rows[y]);
        break;
      case TFaxCoding::G3TwoD:
        out.Put(kFaxEndOfLineBits);
        // Row 0 and every oneDEvery-th row are one-dimensional with tag 1, the rest
        // two-dimensional with tag 0; oneDEvery must be at least 1 as the divisor.
        if (y % static_cast<size_t>(oneDEvery) == 0) {
          out.Put("1");
          EncodeRow1D(out, rows[y]);
        } else {
          out.Put("0");
          EncodeRow2D(out, rows[y], reference);
        }
        break;
      case TFaxCoding::G4:
        EncodeRow2D(out, rows[y], reference);
        break;
    }
    reference = rows[y];
  }
  return out.Bytes();
}

}  // namespace tw::faxtest
