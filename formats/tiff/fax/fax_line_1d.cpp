#include "formats/tiff/fax/fax_line_1d.h"

#include <algorithm>
#include <cstring>

#include "formats/tiff/fax/fax_decoder.h"
#include "formats/tiff/fax/fax_row_bits.h"
#include "formats/tiff/fax/fax_run_lookup.h"

namespace tw {

namespace {

int64_t ClampStartBit(int64_t startBit, const TFaxBitReader& reader) {
  return std::clamp<int64_t>(startBit, 0, reader.BitLength());
}

}  // namespace

// Every pass of the loop either returns or moves bitPos forward by at least one bit, and bitPos
// never passes the end of the input, so the loop ends.
int64_t DecodeFaxRuns1D(const TFaxBitReader& reader, uint8_t* row, int width, int64_t bitPos) {
  bool black = false;
  int64_t x = 0;
  // Moves with bits skipped before anything else in the line, so that an end of line after
  // such garbage still counts as the line's leading one.
  int64_t lineStart = bitPos;
  bool afterMakeUp = false;
  while (x < width || afterMakeUp) {
    const TFaxRun code = LookupFaxRun(reader, bitPos, black);
    switch (code.run) {
      case kFaxRunNoCode:
        if (lineStart == bitPos) ++lineStart;
        ++bitPos;
        continue;
      case kFaxRunEndOfInput:
        if (black) ClearFaxRowBits(row, x, width, width);
        return bitPos;
      case kFaxRunEndOfLine:
        if (bitPos == lineStart) {
          // The end of line that opens a line; the line start stays, so a second one directly
          // after it ends the line.
          bitPos += code.length;
          continue;
        }
        if (black) ClearFaxRowBits(row, x, width, width);
        return bitPos + code.length;
      case kFaxRunFill:
        bitPos += code.length;
        continue;
      default:
        break;
    }
    if (black) ClearFaxRowBits(row, x, x + code.run, width);
    x += code.run;
    bitPos += code.length;
    afterMakeUp = code.run >= kFaxFirstMakeUpRun;
    if (!afterMakeUp) black = !black;
  }
  return bitPos;
}

TFaxWholeRun ReadFaxWholeRun(const TFaxBitReader& reader, int64_t& bitPos, bool black) {
  int64_t pixels = 0;
  for (;;) {
    const TFaxRun code = LookupFaxRun(reader, bitPos, black);
    switch (code.run) {
      case kFaxRunNoCode:
        ++bitPos;
        continue;
      case kFaxRunEndOfInput:
        return {TFaxWholeRun::TEnd::EndOfInput, pixels, bitPos};
      case kFaxRunEndOfLine: {
        const int64_t codeStart = bitPos;
        bitPos += code.length;
        return {TFaxWholeRun::TEnd::EndOfLine, pixels, codeStart};
      }
      case kFaxRunFill:
        bitPos += code.length;
        continue;
      default:
        break;
    }
    pixels += code.run;
    bitPos += code.length;
    if (code.run < kFaxFirstMakeUpRun) return {TFaxWholeRun::TEnd::Run, pixels, bitPos};
  }
}

int64_t DecodeFaxLine1D(uint8_t* row, const uint8_t* input, size_t inputLength, int fillOrder,
                        int64_t startBit, int width) {
  const TFaxBitReader reader(input, inputLength, fillOrder);
  const int64_t bitPos = ClampStartBit(startBit, reader);
  if (width <= 0 || row == nullptr) return bitPos;
  std::memset(row, 0xFF, FaxRowBytes(width));
  return DecodeFaxRuns1D(reader, row, width, bitPos);
}

size_t DecodeFaxRowMH(uint8_t* row, const uint8_t* input, size_t inputLength, int fillOrder,
                      int width) {
  const int64_t bits = DecodeFaxLine1D(row, input, inputLength, fillOrder, 0, width);
  return static_cast<size_t>((bits + 7) / 8);
}

}  // namespace tw
