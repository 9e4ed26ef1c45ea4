#include <algorithm>
#include <bit>
#include <cstring>

#include "formats/tiff/fax/fax_bit_reader.h"
#include "formats/tiff/fax/fax_decoder.h"
#include "formats/tiff/fax/fax_line_1d.h"
#include "formats/tiff/fax/fax_mode_lookup.h"
#include "formats/tiff/fax/fax_row_bits.h"
#include "formats/tiff/fax/fax_uncompressed.h"

namespace tw {

namespace {

constexpr int kAllZeroBits = 12;

// The state of one line being decoded with two-dimensional codes.
class TFaxLine2D {
 public:
  TFaxLine2D(const TFaxBitReader& reader, bool g3Mode, uint8_t* row, const uint8_t* referenceLine,
             int width, int64_t bitPos)
      : fReader(reader),
        fG3Mode(g3Mode),
        fRow(row),
        fReference(referenceLine),
        fWidth(width),
        fBitPos(bitPos) {}

  // Decodes the line; returns the bit position after it.
  int64_t Decode();

 private:
  enum class TStep : uint8_t { Continue, LineEnds };

  // a0 = -1 stands before the first pixel; runs drawn from it start at pixel 0.
  int64_t RunStart() const { return std::max<int64_t>(fA0, 0); }
  int B1() const { return FindFaxChangingElement(fReference, fA0, fBlack, fWidth); }
  void DrawBlack(int64_t from, int64_t to) { ClearFaxRowBits(fRow, from, to, fWidth); }

  TStep AllZero(int64_t codeStart);
  TStep EndOfLine(int64_t codeStart, int64_t codeEnd);
  TStep Pass();
  TStep Horizontal();
  TStep Vertical(int offset);
  TStep Uncompressed();

  const TFaxBitReader& fReader;
  const bool fG3Mode;
  uint8_t* const fRow;              // unowned
  const uint8_t* const fReference;  // unowned
  const int fWidth;
  int64_t fBitPos;
  int64_t fA0 = -1;
  bool fBlack = false;
  // Nothing but an end of line and its fill has been read since the line began.
  bool fAtLineStart = true;
};

// Every pass of the loop moves the bit position forward or ends the line (an end of line left
// unread for the next line ends this one), so the loop ends.
int64_t TFaxLine2D::Decode() {
  while (fA0 < fWidth && fBitPos < fReader.BitLength()) {
    const int64_t codeStart = fBitPos;
    const TFaxModeCode code = LookupFaxMode(fReader, fBitPos);
    TStep step = TStep::LineEnds;
    if (code.mode == TFaxMode::AllZero) {
      step = AllZero(codeStart);
    } else if (codeStart + code.length > fReader.BitLength()) {
      fBitPos = fReader.BitLength();  // the input ends inside the code
    } else {
      fBitPos += code.length;
      switch (code.mode) {
        case TFaxMode::EndOfLine:
          step = EndOfLine(codeStart, fBitPos);
          break;
        case TFaxMode::Pass:
          step = Pass();
          break;
        case TFaxMode::Horizontal:
          step = Horizontal();
          break;
        case TFaxMode::Vertical:
          step = Vertical(code.offset);
          break;
        case TFaxMode::Uncompressed:
        case TFaxMode::Uncompressed1D:
          step = Uncompressed();
          break;
        case TFaxMode::AllZero:
          break;
      }
    }
    if (step == TStep::LineEnds) break;
  }
  return fBitPos;
}

// In G3 mode zeros are fill up to the one that closes an end of line; otherwise twelve zero
// (or unknown) bits are passed over.
TFaxLine2D::TStep TFaxLine2D::AllZero(int64_t codeStart) {
  if (!fG3Mode) {
    if (codeStart + kAllZeroBits > fReader.BitLength()) {
      fBitPos = fReader.BitLength();
      return TStep::LineEnds;
    }
    fBitPos = codeStart + kAllZeroBits;
    return TStep::Continue;
  }
  int64_t pos = codeStart;
  while (pos < fReader.BitLength()) {
    const int zeros = std::countl_zero(fReader.Peek32(pos));
    pos += zeros;
    if (zeros < 32) break;
  }
  if (pos >= fReader.BitLength()) {
    fBitPos = fReader.BitLength();
    return TStep::LineEnds;
  }
  fBitPos = pos + 1;
  return EndOfLine(codeStart, fBitPos);
}

TFaxLine2D::TStep TFaxLine2D::EndOfLine(int64_t codeStart, int64_t codeEnd) {
  if (!fAtLineStart) {
    // The line ends early; the end of line is left for the next line to start with.
    if (fBlack) DrawBlack(RunStart(), fWidth);
    fBitPos = codeStart;
    return TStep::LineEnds;
  }
  if (codeEnd >= fReader.BitLength()) {
    fBitPos = fReader.BitLength();
    return TStep::LineEnds;
  }
  const bool oneDimensional = fReader.Bit(codeEnd);
  fBitPos = codeEnd + 1;
  fAtLineStart = false;
  if (oneDimensional) {
    fBitPos = DecodeFaxRuns1D(fReader, fRow, fWidth, fBitPos);
    return TStep::LineEnds;
  }
  return TStep::Continue;
}

TFaxLine2D::TStep TFaxLine2D::Pass() {
  fAtLineStart = false;
  const int b1 = B1();
  const int b2 = FindFaxRowPixel(fReference, b1, fBlack, fWidth);
  if (fBlack) DrawBlack(RunStart(), b2);
  fA0 = b2;
  return TStep::Continue;
}

TFaxLine2D::TStep TFaxLine2D::Horizontal() {
  fAtLineStart = false;
  const TFaxWholeRun first = ReadFaxWholeRun(fReader, fBitPos, fBlack);
  TFaxWholeRun second = first;
  if (first.end == TFaxWholeRun::TEnd::Run) second = ReadFaxWholeRun(fReader, fBitPos, !fBlack);
  if (second.end == TFaxWholeRun::TEnd::EndOfInput) return TStep::LineEnds;
  if (second.end == TFaxWholeRun::TEnd::EndOfLine) {
    // The mode is abandoned and the line ends before the end of line, as for one read as a
    // mode code.
    return EndOfLine(second.codeStart, fBitPos);
  }
  const int64_t start = RunStart();
  const int64_t firstEnd = std::min<int64_t>(start + first.pixels, fWidth);
  const int64_t secondEnd = std::min<int64_t>(firstEnd + second.pixels, fWidth);
  if (fBlack) {
    DrawBlack(start, firstEnd);
  } else {
    DrawBlack(firstEnd, secondEnd);
  }
  fA0 = secondEnd;
  return TStep::Continue;
}

TFaxLine2D::TStep TFaxLine2D::Vertical(int offset) {
  fAtLineStart = false;
  const int64_t a1 = std::clamp<int64_t>(int64_t{B1()} + offset, 0, fWidth);
  if (fBlack) DrawBlack(RunStart(), a1);
  fA0 = a1;
  fBlack = !fBlack;
  return TStep::Continue;
}

TFaxLine2D::TStep TFaxLine2D::Uncompressed() {
  fAtLineStart = false;
  const TFaxUncompressedEnd end = DecodeFaxUncompressed(fReader, fBitPos, fRow, RunStart(), fWidth);
  fA0 = std::min<int64_t>(end.x, fWidth);
  if (end.exited) fBlack = end.blackAfter;
  return TStep::Continue;
}

}  // namespace

int64_t DecodeFaxLine2D(uint8_t* row, const uint8_t* input, size_t inputLength, bool g3Mode,
                        int fillOrder, int64_t startBit, uint8_t* referenceLine, int width) {
  const TFaxBitReader reader(input, inputLength, fillOrder);
  const int64_t bitPos = std::clamp<int64_t>(startBit, 0, reader.BitLength());
  if (width <= 0 || row == nullptr || referenceLine == nullptr) return bitPos;
  const size_t rowBytes = FaxRowBytes(width);
  std::memset(row, 0xFF, rowBytes);
  const int64_t end = TFaxLine2D(reader, g3Mode, row, referenceLine, width, bitPos).Decode();
  std::memcpy(referenceLine, row, rowBytes);
  return end;
}

}  // namespace tw
