/*
 * Undoes horizontal differencing in place on one decoded row. UndoPredictor first checks that
 * Predictor 2 applies with LZW or Deflate data, then picks the sample stride. It hands 8-bit rows
 * to a byte loop and 16-bit rows to a word loop, which reads and writes in the row's own byte
 * order.
 */
#include "formats/tiff/assembly/predictor.h"

#include <algorithm>

#include "formats/tiff/tiff_values.h"

namespace tw {

namespace {

bool PredictorApplies(const TTIFFVars& vars) {
  if (vars.Predictor != 2) return false;
  return vars.Compression == tiffcompression::kLZW ||
         vars.Compression == tiffcompression::kDeflate ||
         vars.Compression == tiffcompression::kDeflateOther;
}

// Runs left to right, so each sample adds the already restored sample `stride` bytes back. With
// stride 3, byte 3 gains byte 0 and byte 6 gains the new byte 3; sums wrap modulo 256.
void UndoBytes(uint8_t* row, int64_t count, int stride) {
  for (int64_t i = stride; i < count; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - stride]);
}

uint16_t LoadWord(const uint8_t* p, bool bigEndian) {
  return bigEndian ? static_cast<uint16_t>(p[0] << 8 | p[1])
                   : static_cast<uint16_t>(p[1] << 8 | p[0]);
}

void StoreWord(uint8_t* p, uint16_t value, bool bigEndian) {
  const auto high = static_cast<uint8_t>(value >> 8);
  const auto low = static_cast<uint8_t>(value);
  p[0] = bigEndian ? high : low;
  p[1] = bigEndian ? low : high;
}

// wordCount counts 16-bit samples, so sample i sits at bytes 2*i and 2*i+1.
void UndoWords(uint8_t* row, int64_t wordCount, int stride, bool bigEndian) {
  for (int64_t i = stride; i < wordCount; ++i) {
    const uint16_t sum = static_cast<uint16_t>(LoadWord(row + 2 * i, bigEndian) +
                                               LoadWord(row + 2 * (i - stride), bigEndian));
    StoreWord(row + 2 * i, sum, bigEndian);
  }
}

}  // namespace

void UndoPredictor(const TTIFFVars& vars, uint8_t* row, int64_t rowLength, int width, bool perPlane,
                   bool bigEndianWords) {
  if (!PredictorApplies(vars) || row == nullptr || width <= 0) return;
  // A separate plane differs sample by sample (stride 1). Interleaved data differs against the
  // same channel of the previous pixel, so the stride is the samples per pixel, at least 1.
  const int stride = perPlane ? 1 : std::max(vars.SamplesPerPixel, 1);
  const int64_t samples = static_cast<int64_t>(width) * stride;
  if (vars.BitsPerSample == 8) {
    // Bounding by rowLength (and rowLength / 2 for words) keeps a short row from being read or
    // written past its end.
    UndoBytes(row, std::min(samples, rowLength), stride);
  } else if (vars.BitsPerSample == 16) {
    UndoWords(row, std::min(samples, rowLength / 2), stride, bigEndianWords);
  }
}

}  // namespace tw
