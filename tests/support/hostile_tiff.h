// TIFF files made by a hostile sender: small files whose tags claim pictures far larger than
// their data can hold, size tags of the wrong type, and strips or tiles that all point at one
// compressed stream. Each is made from a valid layout by changing what such a sender changes.
// The tests and the benchmark read the same set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tw::test {

struct THostileTiff {
  std::string Name;         // short, for test output and benchmark tables
  std::string Description;  // what was changed, and why it would cost without bounds
  std::vector<uint8_t> Bytes;
  // What the parameters say once the tags are read.
  int Width = 0;
  int Height = 0;
  // False when a damaged size tag, read as absent, leaves a file that has no picture: it then
  // reads as a file without the tag, which is not readable at all.
  bool ParametersRead = true;
};

// The whole set, every file well under 1 MB.
std::vector<THostileTiff> HostileTiffs();

// zlib stream of bytes (level 9), for strips and tiles of Deflate pictures.
std::vector<uint8_t> DeflateBytes(const std::vector<uint8_t>& bytes);

// An honest 8-bit RGB picture of width x height in one strip per rowsPerStrip rows, every
// strip its own Deflate stream of one colour: the same size as a hostile claim, but with
// the data to back it.
std::vector<uint8_t> HonestDeflateTiff(int width, int height, int rowsPerStrip);

}  // namespace tw::test
