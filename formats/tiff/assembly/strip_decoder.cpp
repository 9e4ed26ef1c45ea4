#include "formats/tiff/assembly/strip_decoder.h"

#include <algorithm>
#include <cstring>

#include "formats/tiff/assembly/strip_reader.h"
#include "formats/tiff/assembly/tiff_layout.h"
#include "formats/tiff/decompress/bit_reverse.h"
#include "formats/tiff/decompress/deflate_decoder.h"
#include "formats/tiff/decompress/packbits_decoder.h"
#include "formats/tiff/fax/fax_decoder.h"

namespace tw {

namespace {

constexpr int kNone = 1;
constexpr int kModifiedHuffman = 2;
constexpr int kFaxT4 = 3;
constexpr int kFaxT6 = 4;
constexpr int kLZW = 5;
constexpr int kDeflate = 8;
constexpr int kPackBits = 32773;
constexpr int kDeflateOther = 32946;

bool IsFax(int compression) {
  return compression == kModifiedHuffman || compression == kFaxT4 || compression == kFaxT6;
}

}  // namespace

TStripDecoder::TStripDecoder(const TTIFFVars& vars, uint8_t* data, size_t dataLength, int width,
                             int rows, int64_t rowBytes)
    : fVars(vars),
      fData(data),
      fDataLength(data == nullptr ? 0 : dataLength),
      fWidth(width),
      fRows(rows),
      fRowBytes(rowBytes),
      fRowSamples(TIFFRowSamples(vars, width)) {
  // Room for the stored row, for 4-bit samples spread to twice as many bytes, and for smaller
  // samples spread to one byte each.
  const int bits = vars.BitsPerSample;
  const bool regroups = bits == 2 || bits == 3 || bits == 5 || bits == 6 || bits == 7;
  const int64_t size = std::max({fRowBytes * 2, regroups ? fRowSamples : 0, int64_t{1}});
  const size_t faxBytes =
      IsFax(vars.Compression)
          ? std::max<size_t>((static_cast<size_t>(std::max(width, 0)) + 7) / 8, 1)
          : 0;
  // The LZW decoder keeps a row and two of its longest strings.
  const uint64_t lzwBytes =
      vars.Compression == kLZW ? static_cast<uint64_t>(fRowBytes) + 2 * 4096 : 0;
  if (!fWorkMemory.Take(TIFFDecodeBudget(vars),
                        static_cast<uint64_t>(size) + faxBytes + lzwBytes)) {
    fRefused = true;
    return;
  }
  fRowBuffer.assign(static_cast<size_t>(size), 0);
  if (faxBytes > 0) fReferenceLine.assign(faxBytes, 0xFF);
}

TStripDecoder::~TStripDecoder() {
  // The LZW decoder frees its state when called without input.
  if (fLZWState && fVars.LZWDecompFunc != nullptr)
    fVars.LZWDecompFunc(nullptr, 0, 0, fLZWState, fVars.FillOrder);
}

bool TStripDecoder::DecodeRow() {
  if (fRefused) return false;
  if (fExhausted) return true;
  fRowLength = fRowBytes;
  switch (fVars.Compression) {
    case kNone:
      DecodeUncompressed();
      break;
    case kModifiedHuffman:
      DecodeModifiedHuffman();
      break;
    case kFaxT4:
      DecodeFaxT4();
      break;
    case kFaxT6:
      DecodeFaxT6();
      break;
    case kLZW:
      if (!DecodeLZW()) return false;
      break;
    case kDeflate:
    case kDeflateOther:
      if (!DecodeDeflate()) return false;
      break;
    case kPackBits:
      DecodePackBits();
      break;
    default:
      // No decoder for this compression: the strip's rows stay as they are.
      fExhausted = true;
      break;
  }
  if (fExhausted) return true;
  ++fRowIndex;
  SpreadSamples();
  ScaleGraySamples();
  return true;
}

void TStripDecoder::DecodeUncompressed() {
  if (fPosition >= fDataLength) {
    fExhausted = true;
    return;
  }
  const size_t rowBytes = static_cast<size_t>(fRowBytes);
  const size_t available = std::min(rowBytes, fDataLength - fPosition);
  if (fVars.BitsPerSample >= 8 && available == rowBytes) {
    fRow = fData + fPosition;  // read in place
  } else {
    // A row the strip holds only in part is completed with zeros.
    UseRowBuffer();
    std::memcpy(fRow, fData + fPosition, available);
    std::memset(fRow + available, 0, rowBytes - available);
  }
  if (fVars.FillOrder == 2 && fVars.BitsPerSample <= 8) ReverseBitsInPlace(fRow, available);
  fPosition += available;
}

void TStripDecoder::DecodeModifiedHuffman() {
  if (fPosition >= fDataLength) {
    fExhausted = true;
    return;
  }
  UseRowBuffer();
  // Each row starts at a byte boundary; the decoder sees only the bytes left in the strip.
  const size_t used =
      DecodeFaxRowMH(fRow, fData + fPosition, fDataLength - fPosition, fVars.FillOrder, fWidth);
  fPosition = used == 0 ? fDataLength : std::min(fDataLength, fPosition + used);
}

void TStripDecoder::DecodeFaxT4() {
  UseRowBuffer();
  if (fVars.T4Options & 1) {
    fFaxBitPosition = DecodeFaxLine2D(fRow, fData, fDataLength, true, fVars.FillOrder,
                                      fFaxBitPosition, fReferenceLine.data(), fWidth);
  } else {
    fFaxBitPosition =
        DecodeFaxLine1D(fRow, fData, fDataLength, fVars.FillOrder, fFaxBitPosition, fWidth);
  }
}

void TStripDecoder::DecodeFaxT6() {
  UseRowBuffer();
  const bool g3Mode = (fVars.T4Options & 4) != 0;
  fFaxBitPosition = DecodeFaxLine2D(fRow, fData, fDataLength, g3Mode, fVars.FillOrder,
                                    fFaxBitPosition, fReferenceLine.data(), fWidth);
}

bool TStripDecoder::DecodeLZW() {
  if (fVars.LZWDecompFunc == nullptr || fData == nullptr) return false;
  const uint8_t* decoded = fVars.LZWDecompFunc(fData, fDataLength, static_cast<int>(fRowBytes),
                                               fLZWState, fVars.FillOrder);
  if (decoded == nullptr) return false;
  UseRowBuffer();
  std::memcpy(fRow, decoded, static_cast<size_t>(fRowBytes));
  return true;
}

bool TStripDecoder::DecodeDeflate() {
  if (!fDeflated) {
    fDeflated = true;
    // The strip cannot use more than its rows, whatever the stream would expand to, nor more
    // than its bytes can expand to.
    constexpr uint64_t kMostDeflateExpansion = 1032;
    const uint64_t needed =
        std::min(static_cast<uint64_t>(fRowBytes) * static_cast<uint64_t>(std::max(fRows, 0)),
                 static_cast<uint64_t>(fDataLength) * kMostDeflateExpansion);
    if (!fDeflateMemory.Take(TIFFDecodeBudget(fVars), needed)) return false;
    fDeflateBuffer = InflateStrip(fData, fDataLength, static_cast<size_t>(needed));
  }
  const size_t start = static_cast<size_t>(fRowIndex) * static_cast<size_t>(fRowBytes);
  if (start >= fDeflateBuffer.size()) {
    fExhausted = true;
    return true;
  }
  UseRowBuffer();
  const size_t available = std::min(static_cast<size_t>(fRowBytes), fDeflateBuffer.size() - start);
  std::memcpy(fRow, fDeflateBuffer.data() + start, available);
  std::memset(fRow + available, 0, static_cast<size_t>(fRowBytes) - available);
  return true;
}

void TStripDecoder::DecodePackBits() {
  if (fPosition >= fDataLength) {
    fExhausted = true;
    return;
  }
  UseRowBuffer();
  DecodePackBitsRow(fRow, static_cast<size_t>(fRowBytes), fData, fDataLength, fPosition,
                    fVars.FillOrder);
}

void TStripDecoder::SpreadSamples() {
  const int bits = fVars.BitsPerSample;
  if (bits == 4) {
    // From the end backwards, so that no packed byte is overwritten before it is spread.
    for (int64_t k = fRowBytes - 1; k >= 0; --k) {
      const uint8_t packed = fRow[k];
      fRow[2 * k] = packed >> 4;
      fRow[2 * k + 1] = packed & 0x0F;
    }
    fRowLength = fRowBytes * 2;
    return;
  }
  const bool regroup = bits == 2 || bits == 3 || bits == 5 || bits == 6 || bits == 7;
  if (!regroup || IsFax(fVars.Compression)) return;
  // Sample k starts at bit k * bits; reading backwards leaves the packed bits of the earlier
  // samples intact, since every sample's bytes lie at or before its own index.
  for (int64_t k = fRowSamples - 1; k >= 0; --k) {
    const int64_t bit = k * bits;
    const int64_t byte = bit / 8;
    const int shift = static_cast<int>(bit % 8);
    unsigned word = static_cast<unsigned>(fRow[byte]) << 8;
    if (byte + 1 < fRowBytes) word |= fRow[byte + 1];
    fRow[k] = static_cast<uint8_t>((word >> (16 - shift - bits)) & ((1u << bits) - 1));
  }
  fRowLength = fRowSamples;
}

void TStripDecoder::ScaleGraySamples() {
  const int photometric = fVars.PhotometricInterpretation;
  if (photometric != 0 && photometric != 1) return;
  int factor = 0;
  switch (fVars.BitsPerSample) {
    case 4:
      factor = 17;
      break;
    case 2:
      factor = 85;
      break;
    case 7:
      factor = 2;
      break;
    default:
      return;
  }
  const int64_t count = std::min(fRowSamples, fRowLength);
  for (int64_t i = 0; i < count; ++i) fRow[i] = static_cast<uint8_t>(fRow[i] * factor);
}

}  // namespace tw
