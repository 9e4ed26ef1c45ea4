// Row decoders for CCITT fax-coded bilevel strips (modified Huffman, T.4 Group 3, T.6 Group 4).
// Rows are ceil(width / 8) bytes, one bit per pixel, most significant bit first, 1 = white.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tw {

// Decodes one line of one-dimensional codes starting at startBit of input[0..inputLength).
// Fill order 2 takes the bits of each byte least significant first. An end of line directly at
// the start is skipped; a later one (or the end of the input) ends the line, and while the
// current colour is black the rest of the row is made black. Returns the bit position after
// the line, never beyond inputLength * 8.
int64_t DecodeFaxLine1D(uint8_t* row, const uint8_t* input, size_t inputLength, int fillOrder,
                        int64_t startBit, int width);

// Decodes one modified Huffman row starting at bit 0 of input. Returns the bytes the row used
// (its bits rounded up to whole bytes), at most inputLength; the next row starts there.
size_t DecodeFaxRowMH(uint8_t* row, const uint8_t* input, size_t inputLength, int fillOrder,
                      int width);

// Decodes one line of two-dimensional codes against referenceLine (ceil(width / 8) bytes, all
// white at the start of a strip) and then copies the decoded row into it. In G3 mode zero fill
// bits stand for an end of line; an end of line at the start of the line is followed by a tag
// bit (1: the line is one-dimensional). Returns the bit position after the line; an end of line
// that ends a begun line is left unread so that it starts the next line.
int64_t DecodeFaxLine2D(uint8_t* row, const uint8_t* input, size_t inputLength, bool g3Mode,
                        int fillOrder, int64_t startBit, uint8_t* referenceLine, int width);

}  // namespace tw
