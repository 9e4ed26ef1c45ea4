// One loaded TIFF image file directory and the fetchers that take a tag's value from it,
// following the entry's offset into the stream where the value does not fit in the entry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imageio/img_stream.h"

namespace tw {

// TIFF field types.
enum TTIFFFieldType : uint16_t {
  ttBYTE = 1,
  ttASCII = 2,
  ttSHORT = 3,
  ttLONG = 4,
  ttRATIONAL = 5,
  ttSBYTE = 6,
  ttUNDEFINED = 7,
  ttSSHORT = 8,
  ttSLONG = 9,
};

// Size in bytes of one value of a field type; 0 for types outside 1..9.
int TIFFFieldTypeSize(uint16_t fieldType);

// A 12-byte directory entry in host order. An inline value shorter than four bytes lies in
// the high-order bytes of Value for a big-endian file and in the low-order bytes otherwise.
struct TTIFFDirEntry {
  uint16_t Tag = 0;
  uint16_t FieldType = 0;
  uint32_t Count = 0;
  uint32_t Value = 0;
};

struct TIFFDirectory {
  bool LittleEndian = true;
  TImgStream* Stream = nullptr;        // unowned
  std::vector<TTIFFDirEntry> Entries;  // file order; empty when nothing is loaded
  int64_t Base = 0;  // stream position of the TIFF header; file offsets count from it
  // The entries ascend by tag, as writers must write them: a tag is then found by halving.
  bool SortedByTag = false;
  // With SortedByTag, bit (tag mod 64) is set for every tag present: most tags a reader asks
  // for are absent, and this turns them away at once.
  uint64_t TagBits = 0;

  uint16_t EntryCount() const { return static_cast<uint16_t>(Entries.size()); }
  bool Loaded() const { return !Entries.empty(); }
  // An empty directory of the same byte order, stream and base.
  TIFFDirectory Sibling(int64_t base) const {
    return TIFFDirectory{LittleEndian, Stream, {}, base};
  }
};

// Walks the chain starting at offset (relative to directory.Base), loads the entries of the
// directory at position index (0 = first) and returns in count the number of directories in
// the chain. True when a directory was loaded. LittleEndian, Stream and Base must be set.
// The walk ends at a zero next offset, at a pointer back into the header, past the data or
// to a directory already walked, so no chain can loop.
bool ReadDirectory(int index, uint32_t offset, TIFFDirectory& directory, int& count);

// Index of the first entry with tag, or -1.
int FindTag(const TIFFDirectory& directory, uint16_t tag);
// The entry's count, 0 when absent.
uint32_t TagLength(const TIFFDirectory& directory, uint16_t tag);

// First value of a BYTE or SHORT tag (or the whole entry value for other types), taken
// from the entry itself; no offset is followed.
int64_t GetInteger(const TIFFDirectory& directory, uint16_t tag, int64_t defaultValue);
// Value number index of a SHORT or LONG tag; defaultValue when absent, out of range or of
// another type.
int64_t GetIntegerIndexed(const TIFFDirectory& directory, uint16_t tag, uint32_t index,
                          int64_t defaultValue);
// Every value of a SHORT or LONG tag. Absent tag, or values that cannot all lie in the
// stream: 0 and values emptied.
int GetIntegerArray(const TIFFDirectory& directory, uint16_t tag, std::vector<uint32_t>& values);
// numerator / denominator of the first value (both signed, a zero denominator counts as 1).
double GetRational(const TIFFDirectory& directory, uint16_t tag, double defaultValue);
// The same for value number index; defaultValue when absent, out of range or past the data.
double GetRationalIndexed(const TIFFDirectory& directory, uint16_t tag, uint32_t index,
                          double defaultValue);
// 8-bit text of the tag (inline up to four bytes); empty when absent or longer than 0xFFFFF.
std::string GetString(const TIFFDirectory& directory, uint16_t tag, bool trimAtNul);
// 8-bit text of the bytes held in the entry itself (count 1 to 4; empty otherwise).
std::string GetMiniString(const TIFFDirectory& directory, uint16_t tag, bool trimAtNul);
// UTF-16LE text of a BYTE array with a two-byte terminator.
std::u16string GetWideString(const TIFFDirectory& directory, uint16_t tag);
// The bytes at the tag's offset (those that exist, up to its count); empty when absent.
std::vector<uint8_t> GetRawData(const TIFFDirectory& directory, uint16_t tag);
// The same for byteCount bytes instead of the tag's count.
std::vector<uint8_t> GetRawData(const TIFFDirectory& directory, uint16_t tag, uint64_t byteCount);

// Largest string or wide-string count that is read; longer values are ignored.
inline constexpr uint32_t kTIFFMaxStringCount = 0xFFFFF;

}  // namespace tw
