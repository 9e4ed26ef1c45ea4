#include "formats/tiff/assembly/data_justification.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "formats/tiff/assembly/assemble_rows.h"
#include "formats/tiff/assembly/strip_reader.h"
#include "formats/tiff/assembly/tiff_layout.h"
#include "formats/tiff/jpeg/old_jpeg.h"

namespace tw {

namespace {

constexpr int kUncompressed = 1;
constexpr int kModifiedHuffman = 2;
constexpr int kFaxT4 = 3;
constexpr int kFaxT6 = 4;
constexpr int kLZW = 5;
constexpr int kJpeg = 7;
constexpr int kDeflate = 8;
constexpr int kPackBits = 32773;
constexpr int kDeflateOther = 32946;

constexpr uint64_t kSaturated = std::numeric_limits<uint64_t>::max();

uint64_t Times(uint64_t a, uint64_t b) {
  if (a != 0 && b > kSaturated / a) return kSaturated;
  return a * b;
}

uint64_t CeilDiv(uint64_t a, uint64_t b) {
  return a / b + (a % b != 0 ? 1 : 0);
}

struct TByteRange {
  int64_t start;
  int64_t end;
};

// Adds the bytes a block of byteCount bytes at offset is read with.
void AddBlock(const TIFFDirectory& directory, uint32_t offset, int64_t byteCount,
              std::vector<TByteRange>& ranges) {
  const int64_t length = TIFFBlockLength(directory, offset, byteCount);
  if (length <= 0) return;
  const int64_t start = directory.Base + static_cast<int64_t>(offset);
  ranges.push_back({start, start + length});
}

// Total length of the union of the ranges. Writers list strips in file order, so the sort is
// skipped when they already ascend.
uint64_t UnionLength(std::vector<TByteRange>& ranges) {
  const auto byStart = [](const TByteRange& a, const TByteRange& b) { return a.start < b.start; };
  if (!std::is_sorted(ranges.begin(), ranges.end(), byStart))
    std::sort(ranges.begin(), ranges.end(), byStart);
  uint64_t total = 0;
  int64_t coveredTo = std::numeric_limits<int64_t>::min();
  for (const TByteRange& range : ranges) {
    const int64_t from = std::max(range.start, coveredTo);
    if (range.end > from) total += static_cast<uint64_t>(range.end - from);
    coveredTo = std::max(coveredTo, range.end);
  }
  return total;
}

bool IsTiled(const TTIFFVars& vars) {
  return vars.TileWidth > 0 || vars.TileLength > 0;
}

void AddStrips(const TIFFDirectory& directory, const TTIFFVars& vars,
               std::vector<TByteRange>& ranges) {
  const int64_t rowBytes = TIFFRowBytes(vars, vars.ImageWidth);
  for (size_t i = 0; i < vars.StripOffsets.size(); ++i)
    AddBlock(directory, vars.StripOffsets[i], TIFFStripByteCount(vars, i, rowBytes), ranges);
}

void AddTiles(const TIFFDirectory& directory, const TTIFFVars& vars,
              std::vector<TByteRange>& ranges) {
  // Tiles may be listed under the strip tags.
  const bool underStripTags = vars.TileOffsets.empty();
  const std::vector<uint32_t>& offsets = underStripTags ? vars.StripOffsets : vars.TileOffsets;
  const std::vector<uint32_t>& counts =
      underStripTags ? vars.StripByteCounts : vars.TileByteCounts;
  for (size_t i = 0; i < offsets.size(); ++i)
    AddBlock(directory, offsets[i], TIFFByteCountAt(counts, i), ranges);
}

uint64_t Rows(const TTIFFVars& vars) {
  return static_cast<uint64_t>(std::max(vars.ImageHeight, 0));
}

uint64_t Pixels(const TTIFFVars& vars) {
  return Times(static_cast<uint64_t>(std::max(vars.ImageWidth, 0)), Rows(vars));
}

// The bytes the decoders produce for the picture: every stored row, once per sample plane
// that is read.
uint64_t DecodedBytes(const TTIFFVars& vars) {
  const auto rowBytes = static_cast<uint64_t>(TIFFRowBytes(vars, vars.ImageWidth));
  const uint64_t planes =
      vars.PlanarConfiguration == 2 ? static_cast<uint64_t>(TIFFPlanesUsed(vars)) : 1;
  return Times(Times(rowBytes, Rows(vars)), planes);
}

// Most bytes LZW codes in `bytes` bytes can decode to. Codes take at least 9 bits, so there
// are at most 8 * bytes / 9 of them. After a clear code the table holds single bytes, and
// each code adds one entry one byte longer than the string before it, so the i-th code after
// a clear yields at most i bytes; no entry is longer than the 4096 the table holds. n codes
// thus yield at most n (n + 1) / 2 bytes, and at most 4096 per code beyond the first 4096.
// Each strip starts its own table, and the sum of this bound over strips is at most the
// bound of their total, so the union of their bytes can be judged at once.
uint64_t LzwMostDecoded(uint64_t bytes) {
  constexpr uint64_t kLongest = 4096;
  const uint64_t codes = Times(bytes, 8) / 9;
  if (codes <= kLongest) return codes * (codes + 1) / 2;
  return Times(kLongest, codes - kLongest) + kLongest * (kLongest + 1) / 2;
}

// Fax rows hold one bit per pixel. The least a coded row takes:
//   two-dimensional rows (T.4 with the 2-D option, T.6): one bit, a vertical-mode code when
//   the row repeats the row above, whatever its width;
//   one-dimensional rows: one run code per 2560 pixels at most (the longest make-up code,
//   12 bits, and no code adds more than 256 pixels per bit), so width / 256 bits, and at
//   least one bit;
//   modified Huffman rows: the same, rounded up to the whole byte each row starts on.
bool FaxJustified(const TTIFFVars& vars, uint64_t bytes) {
  const uint64_t bits = Times(bytes, 8);
  const uint64_t width = static_cast<uint64_t>(std::max(vars.ImageWidth, 0));
  const uint64_t oneDimensionalBits = std::max<uint64_t>(1, CeilDiv(width, 256));
  switch (vars.Compression) {
    case kModifiedHuffman:
      return Times(Rows(vars), CeilDiv(oneDimensionalBits, 8)) <= bytes;
    case kFaxT4:
      if ((vars.T4Options & 1) == 0) return Times(Rows(vars), oneDimensionalBits) <= bits;
      return Rows(vars) <= bits;
    default:
      return Rows(vars) <= bits;
  }
}

// JPEG codes pixels in 8 x 8 blocks, and every block of a component takes at least one bit
// (its DC difference: no Huffman code is shorter). With the largest sampling factors (4 x 4)
// a block of the least sampled component covers 32 x 32 pixels, so a bit of data stands for
// at most 1024 pixels of the picture.
constexpr uint64_t kJpegPixelsPerBit = 1024;

}  // namespace

uint64_t TIFFCoveredBytes(const TIFFDirectory& directory, const TTIFFVars& vars) {
  std::vector<TByteRange> ranges;
  if (IsTiled(vars))
    AddTiles(directory, vars, ranges);
  else
    AddStrips(directory, vars, ranges);
  if (TIFFTakesOldJpegPath(vars) && vars.JPEGInterchangeFormat != 0)
    AddBlock(directory, static_cast<uint32_t>(vars.JPEGInterchangeFormat),
             std::max(vars.JPEGInterchangeFormatLength, 0), ranges);
  return UnionLength(ranges);
}

bool TIFFBytesJustifyPicture(const TTIFFVars& vars, uint64_t coveredBytes) {
  if (TIFFTakesOldJpegPath(vars)) return Pixels(vars) <= Times(coveredBytes, 8 * kJpegPixelsPerBit);
  switch (vars.Compression) {
    case kUncompressed:
      return DecodedBytes(vars) <= coveredBytes;
    case kPackBits:
      // A run of one byte repeated 128 times takes two bytes.
      return DecodedBytes(vars) <= Times(coveredBytes, 64);
    case kDeflate:
    case kDeflateOther:
      // The most a deflate stream expands: a 258-byte match per bit pair, 1032 to 1.
      return DecodedBytes(vars) <= Times(coveredBytes, 1032);
    case kLZW:
      return DecodedBytes(vars) <= LzwMostDecoded(coveredBytes);
    case kModifiedHuffman:
    case kFaxT4:
    case kFaxT6:
      return FaxJustified(vars, coveredBytes);
    case kJpeg:
      return Pixels(vars) <= Times(coveredBytes, 8 * kJpegPixelsPerBit);
    default:
      // Nothing is decoded for these; their bitmap stays black.
      return true;
  }
}

bool TIFFDataJustifiesPicture(const TIFFDirectory& directory, const TTIFFVars& vars) {
  return TIFFBytesJustifyPicture(vars, TIFFCoveredBytes(directory, vars));
}

}  // namespace tw
