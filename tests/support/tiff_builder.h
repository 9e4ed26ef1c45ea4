// A small TIFF writer for tests: directories with any entries (also malformed ones), strip or
// tile data, sub-directories (EXIF, GPS, Interoperability, SubIFDs) and directory chains, in
// little- or big-endian byte order.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tw::test {

// One directory to be written. Entries are written in the order they were added.
class TTiffIfd {
 public:
  // Integer values of type BYTE, SHORT, LONG, SBYTE, SSHORT, SLONG, ASCII or UNDEFINED, each
  // written in the type's size; inline when they fit in four bytes.
  TTiffIfd& Add(uint16_t tag, uint16_t type, std::vector<uint32_t> values);
  TTiffIfd& Short(uint16_t tag, uint32_t value) { return Add(tag, 3, {value}); }
  TTiffIfd& Long(uint16_t tag, uint32_t value) { return Add(tag, 4, {value}); }
  // RATIONAL (type 5) or SRATIONAL (type 10) values as numerator/denominator pairs.
  TTiffIfd& Rational(uint16_t tag, std::vector<std::pair<uint32_t, uint32_t>> values,
                     uint16_t type = 5);
  // ASCII text; the terminating zero byte is added.
  TTiffIfd& Ascii(uint16_t tag, const std::string& text);
  // count values of the given type whose bytes (in file order) are given; inline when count x
  // type size is at most four bytes, otherwise the bytes are written elsewhere. bytes may
  // be shorter than count x type size (a count that lies), or longer.
  TTiffIfd& Raw(uint16_t tag, uint16_t type, uint32_t count, std::vector<uint8_t> bytes);
  // An entry written exactly as given: value is the 32-bit value/offset word, written in the
  // file's byte order (for offsets pointing anywhere).
  TTiffIfd& Entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value);
  // A LONG entry holding the offset of a sub-directory (ExifIFD 34665, GPSInfo 34853,
  // InteroperabilityIFD 40965, SubIFDs 330).
  TTiffIfd& SubIfd(uint16_t tag, const TTiffIfd& sub);
  // Strip data: StripOffsets (273) and StripByteCounts (279) as LONG arrays.
  TTiffIfd& Strips(std::vector<std::vector<uint8_t>> strips);
  // Tile data: TileOffsets (324) and TileByteCounts (325) as LONG arrays.
  TTiffIfd& Tiles(std::vector<std::vector<uint8_t>> tiles);
  // A LONG entry holding the offset of a block of bytes (e.g. JPEGInterchangeFormat 513);
  // lengthTag, when not 0, receives the block's length as a LONG.
  TTiffIfd& Block(uint16_t tag, std::vector<uint8_t> bytes, uint16_t lengthTag = 0);
  // Replaces the written next-directory offset (to build loops and bad chains). The value
  // is relative to the header, like every offset.
  TTiffIfd& NextOffset(uint32_t offset);
  // Writes the entry count as given instead of the number of entries.
  TTiffIfd& EntryCountOverride(uint16_t count);

  struct TItem;
  const std::vector<std::shared_ptr<TItem>>& Items() const { return fItems; }
  const std::optional<uint32_t>& NextOverride() const { return fNext; }
  const std::optional<uint16_t>& CountOverride() const { return fCount; }

 private:
  std::vector<std::shared_ptr<TItem>> fItems;
  std::optional<uint32_t> fNext;
  std::optional<uint16_t> fCount;
};

// Writes a TIFF file: header, then the main chain of directories.
class TTiffBuilder {
 public:
  explicit TTiffBuilder(bool littleEndian = true) : fLittleEndian(littleEndian) {}

  // Appends a directory to the main chain.
  TTiffBuilder& Add(const TTiffIfd& ifd);
  TTiffBuilder& Version(uint16_t version);
  // Writes this first-directory offset instead of the real one.
  TTiffBuilder& FirstOffset(uint32_t offset);

  std::vector<uint8_t> Build() const;

 private:
  bool fLittleEndian;
  uint16_t fVersion = 42;
  std::optional<uint32_t> fFirst;
  std::vector<TTiffIfd> fIfds;
};

// Offsets written are relative to the start of the TIFF data; this prepends bytes (e.g. a
// JPEG "Exif\0\0" marker payload prefix).
std::vector<uint8_t> Prepend(const std::vector<uint8_t>& prefix, const std::vector<uint8_t>& tiff);

}  // namespace tw::test
