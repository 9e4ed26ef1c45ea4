// Recognises the one-dimensional run code of one colour at a bit position: terminating and
// make-up codes, the end of line with up to 20 leading fill zeros, and short zero fills.
#pragma once

#include <cstdint>

#include "formats/tiff/fax/fax_bit_reader.h"

namespace tw {

// Special values of TFaxRun::run; run lengths are 0 or more.
inline constexpr int kFaxRunFill = -1;        // 8 to 10 zeros and a one: no pixels
inline constexpr int kFaxRunNoCode = -2;      // no code word starts here (within 32 bits)
inline constexpr int kFaxRunEndOfLine = -3;   // end of line, possibly after fill zeros
inline constexpr int kFaxRunEndOfInput = -4;  // the input ends before a whole code word

// Terminating codes stand for runs below this; make-up codes for runs of it or more.
inline constexpr int kFaxFirstMakeUpRun = 64;

struct TFaxRun {
  int run;     // pixels, or one of the special values above
  int length;  // bits of the code word; 0 for no code and the end of input
};

// The run code of the given colour at bitPos. Every code returned lies wholly inside the
// input: a code that would reach past its end is reported as the end of input.
TFaxRun LookupFaxRun(const TFaxBitReader& reader, int64_t bitPos, bool black);

}  // namespace tw
