// Decodes whole test strips the way the TIFF row loop drives the fax decoders: the bit position
// and the reference line carried from row to row, modified Huffman rows byte by byte.
#pragma once

#include <cstdint>
#include <vector>

#include "fax/fax_test_encoder.h"

namespace tw::faxtest {

enum class TFaxCoding { ModifiedHuffman, G3OneD, G3TwoD, G4 };

std::vector<TPixels> DecodeStrip(TFaxCoding coding, const std::vector<uint8_t>& data, int width,
                                 int rows, int fillOrder = 1);

TPixels UnpackRow(const std::vector<uint8_t>& row, int width);

// Encodes rows in the given coding as a TIFF strip would hold them: G3 rows each begin with an
// end of line (followed by the tag bit in two-dimensional coding, where every kOneDEvery-th row
// is one-dimensional), modified Huffman rows each start at a byte boundary.
std::vector<uint8_t> EncodeStrip(TFaxCoding coding, const std::vector<TPixels>& rows,
                                 int oneDEvery = 4);

}  // namespace tw::faxtest
