/*
 * Sizes and reads PSD pixel rows. The size checks run before anything is allocated.
 * ReadPSDRowLengths fills a table's PackBits byte counts, and PSDReadRow then reads rows in order:
 * each call advances the table's counter and either copies raw bytes or unpacks PackBits through a
 * scratch buffer.
 */
#include "formats/psd/psd_rows.h"

#include <algorithm>
#include <cstring>

namespace tw {

uint64_t PSDRawRowSize(uint64_t width, int depth) {
  // Rounds up to whole bytes: width 5 at depth 1 gives (5 + 7) / 8 = 1 byte, and at depth 16 it
  // gives 87 / 8 = 10.
  return (width * static_cast<uint64_t>(depth) + 7) / 8;
}

bool PSDDataCanFill(int compression, uint64_t rawRowSize, uint64_t rowCount, uint64_t available) {
  uint64_t needed = 0;
  // A product that overflows is refused rather than left to wrap.
  if (__builtin_mul_overflow(rawRowSize, rowCount, &needed)) return false;
  if (compression == psdRaw) return needed <= available;
  constexpr uint64_t kMaxPackBitsGain = 64;
  // At best 2 packed bytes give 128, so 6400 unpacked bytes need at least 100 file bytes.
  return needed / kMaxPackBitsGain <= available;
}

uint64_t TPSDRowTable::Length(size_t row) const {
  if (compression != psdPackBits) return rawRowSize;
  // A row past the table's end occupies zero bytes, so it reads as a zero row.
  return row < packedLengths.size() ? packedLengths[row] : 0;
}

uint64_t TPSDRowTable::PackedBytes(size_t first, size_t count) const {
  uint64_t sum = 0;
  for (size_t row = first; row < first + count && row < packedLengths.size(); ++row)
    sum += packedLengths[row];
  return sum;
}

bool ReadPSDRowLengths(TPSDInput& input, size_t count, TPSDRowTable& rows) {
  if (static_cast<uint64_t>(input.Remaining()) / 2 < count) return false;
  std::vector<uint8_t> raw = input.Block(static_cast<int64_t>(count) * 2);
  if (raw.size() != count * 2) return false;
  rows.packedLengths.resize(count);
  for (size_t i = 0; i < count; ++i)
    rows.packedLengths[i] = static_cast<uint16_t>((raw[2 * i] << 8) | raw[2 * i + 1]);
  return true;
}

size_t PSDUnpackBits(std::span<const uint8_t> input, std::span<uint8_t> output) {
  size_t in = 0;
  size_t out = 0;
  while (in < input.size() && out < output.size()) {
    const int header = input[in++];
    if (header < 128) {
      const size_t literal = static_cast<size_t>(header) + 1;
      const size_t present = std::min(literal, input.size() - in);
      const size_t kept = std::min(present, output.size() - out);
      std::memcpy(output.data() + out, input.data() + in, kept);
      out += kept;
      in += present;
      if (present < literal) break;
    } else if (header > 128) {
      if (in >= input.size()) break;
      const uint8_t value = input[in++];
      // 257 - h gives runs of 2 to 128: h = 255 repeats the byte twice, and h = 129 repeats it 128
      // times.
      const size_t run = std::min<size_t>(257 - static_cast<size_t>(header), output.size() - out);
      std::memset(output.data() + out, value, run);
      out += run;
    }
  }
  return out;
}

void PSDReadRow(TPSDInput& input, TPSDRowTable& rows, std::vector<uint8_t>& row,
                std::vector<uint8_t>& scratch) {
  row.assign(rows.rawRowSize, 0);
  const uint64_t length = rows.Length(rows.counter);
  ++rows.counter;
  if (rows.compression == psdRaw) {
    input.Bytes(row.data(), static_cast<int64_t>(std::min<uint64_t>(length, row.size())));
  } else if (rows.compression == psdPackBits) {
    scratch.resize(static_cast<size_t>(length));
    // Near the stream's end fewer bytes may come back. Only those are unpacked, and the rest of
    // the row stays zero from the assign above.
    const int64_t got = input.ReadUpTo(scratch.data(), static_cast<int64_t>(scratch.size()));
    PSDUnpackBits(std::span(scratch).first(static_cast<size_t>(got)), row);
  }
}

}  // namespace tw
