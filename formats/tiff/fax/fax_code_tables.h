// The code words of ITU-T T.4 / T.6: run codes of both colours, the two-dimensional mode codes
// and the end of line, written as bit strings so that they read like the standard's tables.
#pragma once

#include <array>
#include <cstdint>

namespace tw {

// One code word: its bits, most significant (first transmitted) first, and what it stands for.
struct TFaxCodeWord {
  const char* bits;
  int run;
};

// Terminating codes for runs 0 to 63, indexed by the run length.
extern const std::array<TFaxCodeWord, 64> kFaxWhiteTerminatingCodes;
extern const std::array<TFaxCodeWord, 64> kFaxBlackTerminatingCodes;

// Make-up codes for runs 64 to 1728 in steps of 64.
extern const std::array<TFaxCodeWord, 27> kFaxWhiteMakeUpCodes;
extern const std::array<TFaxCodeWord, 27> kFaxBlackMakeUpCodes;

// Make-up codes for runs 1792 to 2560 in steps of 64, shared by both colours.
extern const std::array<TFaxCodeWord, 13> kFaxExtendedMakeUpCodes;

// The end-of-line code: eleven zeros and a one.
inline constexpr const char* kFaxEndOfLineBits = "000000000001";

// Two-dimensional modes. Vertical modes carry the offset of a1 from b1.
enum class TFaxMode : uint8_t {
  AllZero,  // twelve zero bits: fill in G3 mode, passed over otherwise
  Pass,
  Horizontal,
  Vertical,
  Uncompressed,    // entry into uncompressed mode from two-dimensional coding
  Uncompressed1D,  // entry into uncompressed mode from one-dimensional coding
  EndOfLine,
};

struct TFaxModeCodeWord {
  const char* bits;
  TFaxMode mode;
  int offset;  // a1 - b1 for vertical modes, 0 otherwise
};

// The mode codes in the order in which they are tried; a pattern that matches none of them
// counts as the first entry.
extern const std::array<TFaxModeCodeWord, 13> kFaxModeCodes;

}  // namespace tw
