// Builds small ICC profiles byte by byte for tests: a header, a tag table and tag data that
// tests can then damage at known offsets.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tw::test {

struct TTestTag {
  std::string signature;      // four characters
  std::vector<uint8_t> data;  // the whole tag data, type signature included
};

inline void PutU32BE(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  bytes[at] = static_cast<uint8_t>(value >> 24);
  bytes[at + 1] = static_cast<uint8_t>(value >> 16);
  bytes[at + 2] = static_cast<uint8_t>(value >> 8);
  bytes[at + 3] = static_cast<uint8_t>(value);
}

inline uint32_t GetU32BE(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) << 24 | static_cast<uint32_t>(bytes[at + 1]) << 16 |
         static_cast<uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

inline void PutChars(std::vector<uint8_t>& bytes, size_t at, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) bytes[at + i] = static_cast<uint8_t>(text[i]);
}

// A version 2 textDescriptionType tag whose ASCII part holds `text` (written as given, so a
// test may embed zero bytes), padded with `padding` zero bytes.
inline TTestTag DescTag(std::string_view text, size_t padding = 1) {
  TTestTag tag{"desc", std::vector<uint8_t>(12 + text.size() + padding)};
  PutChars(tag.data, 0, "desc");
  PutU32BE(tag.data, 8, static_cast<uint32_t>(text.size() + padding));
  PutChars(tag.data, 12, text);
  return tag;
}

// A textType tag holding `text` and its zero byte.
inline TTestTag TextTag(std::string_view signature, std::string_view text) {
  TTestTag tag{std::string(signature), std::vector<uint8_t>(8 + text.size() + 1)};
  PutChars(tag.data, 0, "text");
  PutChars(tag.data, 8, text);
  return tag;
}

// A tag of another signature with the same data, e.g. a copyright tag of description type.
inline TTestTag Renamed(TTestTag tag, std::string_view signature) {
  tag.signature = std::string(signature);
  return tag;
}

// The same tag with another type signature in its first four bytes.
inline TTestTag Retyped(TTestTag tag, std::string_view type) {
  PutChars(tag.data, 0, type.substr(0, 4));
  return tag;
}

struct TMlucRecord {
  std::string locale;  // language and country, four characters: "enUS"
  std::u16string text;
};

// A multiLocalizedUnicodeType tag: the record table, then each record's UTF-16BE text in
// record order. Record i's length sits at MlucRecordLength(i), its offset 4 bytes later.
inline TTestTag MlucTag(std::string_view signature, const std::vector<TMlucRecord>& records) {
  size_t size = 16 + 12 * records.size();
  for (const TMlucRecord& record : records) size += 2 * record.text.size();
  TTestTag tag{std::string(signature), std::vector<uint8_t>(size)};
  PutChars(tag.data, 0, "mluc");
  PutU32BE(tag.data, 8, static_cast<uint32_t>(records.size()));
  PutU32BE(tag.data, 12, 12);
  size_t text = 16 + 12 * records.size();
  for (size_t i = 0; i < records.size(); ++i) {
    const size_t entry = 16 + 12 * i;
    PutChars(tag.data, entry, records[i].locale);
    PutU32BE(tag.data, entry + 4, static_cast<uint32_t>(2 * records[i].text.size()));
    PutU32BE(tag.data, entry + 8, static_cast<uint32_t>(text));
    for (const char16_t unit : records[i].text) {
      tag.data[text++] = static_cast<uint8_t>(unit >> 8);
      tag.data[text++] = static_cast<uint8_t>(unit);
    }
  }
  return tag;
}

constexpr size_t MlucRecordLength(size_t index) {
  return 16 + 12 * index + 4;
}

// Offset of tag entry `index` in the tag table (its signature; offset +4, size +8).
constexpr size_t TagEntry(size_t index) {
  return 132 + 12 * index;
}

// Header (RGB data, XYZ connection space), tag table and 4-aligned tag data. Entry sizes
// are the data sizes; tests overwrite entries to damage them.
inline std::vector<uint8_t> BuildProfile(const std::vector<TTestTag>& tags) {
  size_t size = TagEntry(tags.size());
  std::vector<size_t> offsets;
  for (const TTestTag& tag : tags) {
    offsets.push_back(size);
    size = (size + tag.data.size() + 3) / 4 * 4;
  }
  std::vector<uint8_t> bytes(size);
  PutU32BE(bytes, 0, static_cast<uint32_t>(size));
  PutU32BE(bytes, 8, 0x02100000);
  PutChars(bytes, 12, "mntr");
  PutChars(bytes, 16, "RGB ");
  PutChars(bytes, 20, "XYZ ");
  PutChars(bytes, 36, "acsp");
  PutU32BE(bytes, 128, static_cast<uint32_t>(tags.size()));
  for (size_t i = 0; i < tags.size(); ++i) {
    PutChars(bytes, TagEntry(i), tags[i].signature);
    PutU32BE(bytes, TagEntry(i) + 4, static_cast<uint32_t>(offsets[i]));
    PutU32BE(bytes, TagEntry(i) + 8, static_cast<uint32_t>(tags[i].data.size()));
    std::copy(tags[i].data.begin(), tags[i].data.end(),
              bytes.begin() + static_cast<std::ptrdiff_t>(offsets[i]));
  }
  return bytes;
}

}  // namespace tw::test
