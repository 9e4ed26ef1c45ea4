#include "formats/tiff/tiff_directory.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_set>

#include "imageio/byte_reader.h"

namespace tw {

namespace {

// No real file has more directories in one chain; the bound keeps hostile chains short.
constexpr int kMaxChainLength = 65536;

int64_t StreamSize(const TIFFDirectory& directory) {
  return directory.Stream->Size();
}

// Moves to offset (relative to the base); false, without moving, when that lies outside the
// data, so no read starts outside it.
bool SeekWithin(const TIFFDirectory& directory, int64_t offset) {
  const int64_t position = directory.Base + offset;
  if (offset < 0 || position >= directory.Stream->Size()) return false;
  directory.Stream->SetPosition(position);
  return true;
}

// Reads N bytes at offset (relative to the base); bytes past the end of the data read as
// zero, so a short read never leaves garbage behind.
template <size_t N>
std::array<uint8_t, N> ReadFixedAt(const TIFFDirectory& directory, int64_t offset) {
  std::array<uint8_t, N> bytes{};
  if (SeekWithin(directory, offset)) directory.Stream->Read(bytes.data(), N);
  return bytes;
}

uint32_t ReadU32At(const TIFFDirectory& directory, int64_t offset) {
  const auto bytes = ReadFixedAt<4>(directory, offset);
  return TByteReader(bytes.data(), bytes.size()).U32(directory.LittleEndian);
}

uint16_t ReadU16At(const TIFFDirectory& directory, int64_t offset) {
  const auto bytes = ReadFixedAt<2>(directory, offset);
  return TByteReader(bytes.data(), bytes.size()).U16(directory.LittleEndian);
}

// The four value bytes of an entry in file order.
std::array<uint8_t, 4> InlineBytes(const TIFFDirectory& directory, const TTIFFDirEntry& entry) {
  std::array<uint8_t, 4> bytes{};
  for (int i = 0; i < 4; ++i) {
    const int shift = directory.LittleEndian ? 8 * i : 8 * (3 - i);
    bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(entry.Value >> shift);
  }
  return bytes;
}

uint64_t TagBit(uint16_t tag) {
  return uint64_t{1} << (tag & 63);
}

// The first 16-bit value held in the entry (file order: the high half for big-endian).
uint32_t FirstInlineShort(const TIFFDirectory& directory, uint32_t value) {
  return directory.LittleEndian ? (value & 0xFFFF) : (value >> 16);
}
uint32_t SecondInlineShort(const TIFFDirectory& directory, uint32_t value) {
  return directory.LittleEndian ? (value >> 16) : (value & 0xFFFF);
}

const TTIFFDirEntry* Find(const TIFFDirectory& directory, uint16_t tag) {
  const int index = FindTag(directory, tag);
  return index < 0 ? nullptr : &directory.Entries[static_cast<size_t>(index)];
}

// Up to count bytes at the entry's offset: those that exist in the stream.
std::vector<uint8_t> ReadValueBytes(const TIFFDirectory& directory, const TTIFFDirEntry& entry,
                                    uint64_t count) {
  if (!SeekWithin(directory, entry.Value)) return {};
  return directory.Stream->ReadBytes(static_cast<int64_t>(std::min<uint64_t>(count, INT64_MAX)));
}

std::string TrimmedText(const uint8_t* bytes, size_t length, bool trimAtNul) {
  std::string text(reinterpret_cast<const char*>(bytes), length);
  if (trimAtNul) {
    const auto nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
  }
  return text;
}

// Reads the entries of one directory from its 12 x count bytes; entries that do not lie
// wholly in the stream are dropped.
void LoadEntries(TIFFDirectory& directory, uint16_t count) {
  const std::vector<uint8_t> bytes = directory.Stream->ReadBytes(int64_t{count} * 12);
  TByteReader reader(bytes.data(), bytes.size());
  const size_t available = bytes.size() / 12;
  directory.Entries.resize(available);
  for (auto& entry : directory.Entries) {
    entry.Tag = reader.U16(directory.LittleEndian);
    entry.FieldType = reader.U16(directory.LittleEndian);
    entry.Count = reader.U32(directory.LittleEndian);
    entry.Value = reader.U32(directory.LittleEndian);
  }
  directory.SortedByTag =
      std::is_sorted(directory.Entries.begin(), directory.Entries.end(),
                     [](const TTIFFDirEntry& a, const TTIFFDirEntry& b) { return a.Tag < b.Tag; });
  directory.TagBits = 0;
  for (const auto& entry : directory.Entries) directory.TagBits |= TagBit(entry.Tag);
}

}  // namespace

int TIFFFieldTypeSize(uint16_t fieldType) {
  static constexpr std::array<int, 10> kSizes{0, 1, 1, 2, 4, 8, 1, 1, 2, 4};
  return fieldType < kSizes.size() ? kSizes[fieldType] : 0;
}

bool ReadDirectory(int index, uint32_t offset, TIFFDirectory& directory, int& count) {
  directory.Entries.clear();
  directory.SortedByTag = false;
  directory.TagBits = 0;
  count = 0;
  const int64_t size = StreamSize(directory);
  std::unordered_set<uint32_t> walked;
  uint32_t current = offset;
  bool loaded = false;
  while (current != 0 && count < kMaxChainLength) {
    walked.insert(current);
    const uint16_t entryCount = ReadU16At(directory, current);
    if (entryCount == 0) break;
    if (count == index) {
      LoadEntries(directory, entryCount);
      loaded = !directory.Entries.empty();
    }
    const int64_t nextPosition = directory.Base + current + 2 + int64_t{entryCount} * 12;
    if (nextPosition >= size) break;
    uint32_t next = ReadU32At(directory, nextPosition - directory.Base);
    // A pointer into the header, past the data or back to a directory already walked ends
    // the chain: it cannot hold a further directory, or would loop.
    if (next < 8 || directory.Base + next >= size || walked.contains(next)) next = 0;
    ++count;
    current = next;
  }
  return loaded;
}

int FindTag(const TIFFDirectory& directory, uint16_t tag) {
  const auto& entries = directory.Entries;
  if (directory.SortedByTag) {
    if ((directory.TagBits & TagBit(tag)) == 0) return -1;
    // Equal tags lie together, the one first in the file first.
    const auto at = std::lower_bound(
        entries.begin(), entries.end(), tag,
        [](const TTIFFDirEntry& entry, uint16_t wanted) { return entry.Tag < wanted; });
    return at != entries.end() && at->Tag == tag ? static_cast<int>(at - entries.begin()) : -1;
  }
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].Tag == tag) return static_cast<int>(i);
  return -1;
}

uint32_t TagLength(const TIFFDirectory& directory, uint16_t tag) {
  const auto* entry = Find(directory, tag);
  return entry ? entry->Count : 0;
}

int64_t GetInteger(const TIFFDirectory& directory, uint16_t tag, int64_t defaultValue) {
  const auto* entry = Find(directory, tag);
  if (!entry) return defaultValue;
  switch (entry->FieldType) {
    case ttBYTE:
    case ttSBYTE:
      return directory.LittleEndian ? (entry->Value & 0xFF) : (entry->Value >> 24);
    case ttSHORT:
    case ttSSHORT:
      return FirstInlineShort(directory, entry->Value);
    default:
      return entry->Value;
  }
}

int64_t GetIntegerIndexed(const TIFFDirectory& directory, uint16_t tag, uint32_t index,
                          int64_t defaultValue) {
  const auto* entry = Find(directory, tag);
  if (!entry || index >= entry->Count) return defaultValue;
  if (entry->FieldType == ttSHORT) {
    if (entry->Count == 1) return FirstInlineShort(directory, entry->Value);
    if (entry->Count == 2)
      return index == 0 ? FirstInlineShort(directory, entry->Value)
                        : SecondInlineShort(directory, entry->Value);
    return ReadU16At(directory, int64_t{entry->Value} + 2 * int64_t{index});
  }
  if (entry->FieldType == ttLONG) {
    if (entry->Count == 1) return entry->Value;
    return ReadU32At(directory, int64_t{entry->Value} + 4 * int64_t{index});
  }
  return defaultValue;
}

int GetIntegerArray(const TIFFDirectory& directory, uint16_t tag, std::vector<uint32_t>& values) {
  values.clear();
  const auto* entry = Find(directory, tag);
  if (!entry || entry->Count == 0) return 0;
  const uint32_t count = entry->Count;
  const bool isShort = entry->FieldType == ttSHORT;
  // Values that could not all lie in the data: refuse rather than allocate for them.
  const int64_t elementSize = isShort ? 2 : 4;
  if (int64_t{count} * elementSize > StreamSize(directory) && count > 1) return 0;
  values.resize(count);
  if (count == 1) {
    values[0] = isShort ? FirstInlineShort(directory, entry->Value) : entry->Value;
  } else if (count == 2 && isShort) {
    values[0] = FirstInlineShort(directory, entry->Value);
    values[1] = SecondInlineShort(directory, entry->Value);
  } else if (isShort || entry->FieldType == ttLONG) {
    const auto bytes =
        ReadValueBytes(directory, *entry, static_cast<uint64_t>(count * elementSize));
    TByteReader reader(bytes.data(), bytes.size());
    for (auto& value : values)  // values past the end of the data read as zero
      value = isShort ? reader.U16(directory.LittleEndian) : reader.U32(directory.LittleEndian);
  }
  return static_cast<int>(count);
}

double GetRational(const TIFFDirectory& directory, uint16_t tag, double defaultValue) {
  const auto* entry = Find(directory, tag);
  if (!entry) return defaultValue;
  const auto numerator = static_cast<int32_t>(ReadU32At(directory, entry->Value));
  auto denominator = static_cast<int32_t>(ReadU32At(directory, int64_t{entry->Value} + 4));
  if (denominator == 0) denominator = 1;
  return static_cast<double>(numerator) / static_cast<double>(denominator);
}

double GetRationalIndexed(const TIFFDirectory& directory, uint16_t tag, uint32_t index,
                          double defaultValue) {
  const auto* entry = Find(directory, tag);
  if (!entry || index >= entry->Count) return defaultValue;
  const int64_t offset = int64_t{entry->Value} + 8 * int64_t{index};
  if (directory.Base + offset >= StreamSize(directory)) return defaultValue;
  const auto numerator = static_cast<int32_t>(ReadU32At(directory, offset));
  auto denominator = static_cast<int32_t>(ReadU32At(directory, offset + 4));
  if (denominator == 0) denominator = 1;
  return static_cast<double>(numerator) / static_cast<double>(denominator);
}

std::string GetString(const TIFFDirectory& directory, uint16_t tag, bool trimAtNul) {
  const auto* entry = Find(directory, tag);
  if (!entry) return {};
  if (entry->Count <= 4) return GetMiniString(directory, tag, trimAtNul);
  if (entry->Count > kTIFFMaxStringCount) return {};
  const auto bytes = ReadValueBytes(directory, *entry, entry->Count);
  return TrimmedText(bytes.data(), bytes.size(), trimAtNul);
}

std::string GetMiniString(const TIFFDirectory& directory, uint16_t tag, bool trimAtNul) {
  const auto* entry = Find(directory, tag);
  // A count above four cannot be held in the entry: there is no text to give.
  if (!entry || entry->Count == 0 || entry->Count > 4) return {};
  const auto bytes = InlineBytes(directory, *entry);
  return TrimmedText(bytes.data(), entry->Count, trimAtNul);
}

std::u16string GetWideString(const TIFFDirectory& directory, uint16_t tag) {
  const auto* entry = Find(directory, tag);
  if (!entry) return {};
  std::u16string text;
  if (entry->Count > 4) {
    if (entry->Count > kTIFFMaxStringCount) return {};
    const auto bytes = ReadValueBytes(directory, *entry, entry->Count);
    const size_t characters = (entry->Count - 2) / 2;
    text.resize(characters);  // characters past the end of the data read as zero
    for (size_t i = 0; i < characters && 2 * i + 1 < bytes.size(); ++i)
      text[i] = static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return text;
  }
  // Up to four bytes in the entry: UTF-16LE characters up to the terminator.
  const auto bytes = InlineBytes(directory, *entry);
  for (size_t i = 0; i + 1 < entry->Count; i += 2) {
    const auto character = static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
    if (character == 0) break;
    text.push_back(character);
  }
  return text;
}

std::vector<uint8_t> GetRawData(const TIFFDirectory& directory, uint16_t tag) {
  const auto* entry = Find(directory, tag);
  if (!entry) return {};
  return ReadValueBytes(directory, *entry, entry->Count);
}

std::vector<uint8_t> GetRawData(const TIFFDirectory& directory, uint16_t tag, uint64_t byteCount) {
  const auto* entry = Find(directory, tag);
  if (!entry) return {};
  return ReadValueBytes(directory, *entry, byteCount);
}

}  // namespace tw
