// Row-by-row decoding of one strip or tile: the state kept between its rows and DecodeRow,
// which hands out each decoded row with samples of fewer than 8 bits spread to a byte each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "formats/tiff/tiff_vars.h"
#include "imageio/memory_budget.h"
#include "imageio/params.h"

namespace tw {

// Everything one strip or tile needs between its rows; fresh for every strip or tile.
class TStripDecoder {
 public:
  // data[0..dataLength) holds the strip's bytes as read (unowned, modified in place when the
  // fill order asks for it). width: pixels in a row; rows: rows in the strip; rowBytes: bytes
  // of one stored row (TIFFRowBytes).
  TStripDecoder(const TTIFFVars& vars, uint8_t* data, size_t dataLength, int width, int rows,
                int64_t rowBytes);
  ~TStripDecoder();
  TStripDecoder(const TStripDecoder&) = delete;
  TStripDecoder& operator=(const TStripDecoder&) = delete;

  // Decodes the next row. False when the LZW decoder fails or the decode's budget refuses
  // the strip's work memory. When the strip's data is used
  // up before the row (see Exhausted) no row is produced.
  bool DecodeRow();
  // The data ran out: the strip's remaining rows are left as they are.
  bool Exhausted() const { return fExhausted; }
  // The decoded row (valid until the next DecodeRow) and its length in bytes: at least the
  // row bytes, and one byte per sample once small samples are spread.
  uint8_t* Row() const { return fRow; }
  int64_t RowLength() const { return fRowLength; }
  int64_t RowBytes() const { return fRowBytes; }

 private:
  void DecodeUncompressed();
  void DecodeModifiedHuffman();
  void DecodeFaxT4();
  void DecodeFaxT6();
  bool DecodeLZW();
  bool DecodeDeflate();
  void DecodePackBits();
  void SpreadSamples();
  void ScaleGraySamples();
  void UseRowBuffer() { fRow = fRowBuffer.data(); }

  const TTIFFVars& fVars;
  uint8_t* fData;  // unowned: the strip's bytes
  size_t fDataLength;
  size_t fPosition = 0;  // data position: uncompressed, PackBits and modified Huffman
  int fWidth;
  int fRows;
  int64_t fRowBytes;
  int64_t fRowSamples;
  int fRowIndex = 0;
  uint8_t* fRow = nullptr;
  int64_t fRowLength = 0;
  std::vector<uint8_t> fRowBuffer;
  std::vector<uint8_t> fDeflateBuffer;
  bool fDeflated = false;
  int64_t fFaxBitPosition = 0;
  std::vector<uint8_t> fReferenceLine;
  std::unique_ptr<TLZWStateBase> fLZWState;
  bool fExhausted = false;
  bool fRefused = false;           // the budget refused the work memory: no row is decoded
  TBudgetReservation fWorkMemory;  // row buffer, fax reference line, LZW state
  TBudgetReservation fDeflateMemory;
};

}  // namespace tw
