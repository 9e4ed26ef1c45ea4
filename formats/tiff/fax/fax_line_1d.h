// One-dimensional fax decoding on a bit reader, shared by the line decoders of both codings.
#pragma once

#include <cstdint>

#include "formats/tiff/fax/fax_bit_reader.h"

namespace tw {

// Decodes one line of run codes into row (already white) from bitPos; returns the bit
// position after the line.
int64_t DecodeFaxRuns1D(const TFaxBitReader& reader, uint8_t* row, int width, int64_t bitPos);

// One whole run of a colour: make-up codes followed by a terminating code.
struct TFaxWholeRun {
  enum class TEnd : uint8_t { Run, EndOfLine, EndOfInput };
  TEnd end;
  int64_t pixels;     // the run, when end is Run
  int64_t codeStart;  // where the end of line begins, when end is EndOfLine
};

// Reads a whole run of the colour from bitPos, which moves past its codes. Bits that start no
// code are skipped one at a time and fills are passed over.
TFaxWholeRun ReadFaxWholeRun(const TFaxBitReader& reader, int64_t& bitPos, bool black);

}  // namespace tw
