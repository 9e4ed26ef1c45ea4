// Recognises the two-dimensional mode code at a bit position.
#pragma once

#include <cstdint>

#include "formats/tiff/fax/fax_bit_reader.h"
#include "formats/tiff/fax/fax_code_tables.h"

namespace tw {

struct TFaxModeCode {
  TFaxMode mode;
  int offset;  // a1 - b1 for vertical modes
  int length;  // bits of the code word
};

// The first mode code, in the order of kFaxModeCodes, that the bits at bitPos start with; bits
// that start none of them give the all-zero entry. The code may reach past the end of the
// input (those bits read as zero): callers check the length against the input.
TFaxModeCode LookupFaxMode(const TFaxBitReader& reader, int64_t bitPos);

}  // namespace tw
