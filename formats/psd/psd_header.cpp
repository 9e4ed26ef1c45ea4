#include "formats/psd/psd_header.h"

#include <cstring>

#include "imageio/byte_reader.h"

namespace tw {

bool ParsePSDHeader(std::span<const uint8_t> bytes, TPSDHeader& header) {
  if (bytes.size() < kPSDHeaderSize || std::memcmp(bytes.data(), "8BPS", 4) != 0) return false;
  TByteReader reader(bytes.first(kPSDHeaderSize));
  reader.Skip(4);
  TPSDHeader parsed;
  parsed.version = reader.U16BE();
  reader.Skip(6);  // reserved
  parsed.channels = reader.U16BE();
  parsed.height = reader.U32BE();
  parsed.width = reader.U32BE();
  parsed.depth = reader.U16BE();
  parsed.mode = reader.U16BE();
  if (!reader.Ok()) return false;
  // Version 2 is the large-document variant with 64-bit lengths, which is not read.
  if (parsed.version != 1) return false;
  if (parsed.channels < 1 || parsed.channels > 24) return false;
  // A size outside the format's range is damage, and must never reach the parameters as a
  // negative or absurd Width or Height.
  if (parsed.width < 1 || parsed.width > kPSDMaxSide) return false;
  if (parsed.height < 1 || parsed.height > kPSDMaxSide) return false;
  if (parsed.depth < 1 || parsed.depth > 16) return false;
  if (parsed.mode > 9) return false;
  header = parsed;
  return true;
}

}  // namespace tw
