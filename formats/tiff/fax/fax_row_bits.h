// Pixel operations on bilevel rows (one bit per pixel, most significant bit first, 1 = white):
// drawing black runs and finding the changing elements of a reference line.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tw {

// Bytes of a bilevel row of the given width.
size_t FaxRowBytes(int width);

// Makes pixels [from, to) black, clipped to [0, width); whole bytes are cleared at once.
void ClearFaxRowBits(uint8_t* row, int64_t from, int64_t to, int width);

// The first pixel at or after start whose colour is the given one, or width when there is none.
int FindFaxRowPixel(const uint8_t* row, int64_t start, bool black, int width);

// The first changing element after a0 (a0 = -1 stands before the row, whose imaginary first
// pixel is white) that turns the row to the colour opposite to `black`, or width.
int FindFaxChangingElement(const uint8_t* referenceLine, int64_t a0, bool black, int width);

}  // namespace tw
