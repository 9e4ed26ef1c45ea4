#include "icc/icc_texts.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "icc/profile_text_encoding.h"
#include "imageio/byte_reader.h"
#include "platform/utf.h"

namespace tw {
namespace {

constexpr size_t kHeaderSize = 128;
constexpr size_t kTagTableStart = 132;
constexpr size_t kTagEntrySize = 12;
constexpr int32_t kMaxTagCount = 1000;
// Tags this large, and texts this long, are not taken.
constexpr int32_t kMaxTextTagSize = 1000;
constexpr size_t kMaxTextLength = 1000;

// Where the text of each text-bearing tag type starts, counted from the tag start.
constexpr size_t kTextTypeTextOffset = 8;          // 'text'
constexpr size_t kDescriptionTypeTextOffset = 12;  // 'desc': the ASCII part
// 'mluc': record count, record size, then records of language, country, length and offset.
constexpr size_t kMlucCountOffset = 8;
constexpr size_t kMlucRecordsOffset = 16;
constexpr uint32_t kMlucRecordSize = 12;

// Four header bytes as a string, cut at the first zero byte.
std::string Signature(std::span<const uint8_t> profile, size_t at) {
  const auto bytes = profile.subspan(at, 4);
  const auto end = std::find(bytes.begin(), bytes.end(), uint8_t{0});
  return std::string(bytes.begin(), end);
}

// The zero-terminated 8-bit text at `at`, as UTF-8, or nothing when it is 1000 characters or
// longer. A text that reaches the end of the profile without a zero byte ends there. Tools
// write these texts past the tag's declared size often enough that only the profile bounds
// them.
std::optional<std::string> EightBitTextAt(std::span<const uint8_t> profile, size_t at) {
  if (at >= profile.size()) return std::string();
  const auto rest = profile.subspan(at, std::min(profile.size() - at, kMaxTextLength + 1));
  const auto end = std::find(rest.begin(), rest.end(), uint8_t{0});
  const size_t length = static_cast<size_t>(end - rest.begin());
  if (length >= kMaxTextLength) return std::nullopt;
  return ProfileTextToUtf8(std::string(rest.begin(), end));
}

// UTF-16BE text, cut at its first U+0000; a lone last byte is no character.
std::u16string Utf16BE(std::span<const uint8_t> bytes) {
  std::u16string text;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto unit = static_cast<char16_t>(bytes[i] << 8 | bytes[i + 1]);
    if (unit == 0) break;
    text.push_back(unit);
  }
  return text;
}

// The record a reader of English wants: en-US, else the first. Returns the record's position
// in `tag`, or nothing when the tag holds no whole record.
std::optional<size_t> ChosenMlucRecord(std::span<const uint8_t> tag) {
  TByteReader reader(tag);
  reader.Seek(kMlucCountOffset);
  const uint32_t count = reader.U32BE();
  const uint32_t recordSize = reader.U32BE();
  if (!reader.Ok() || recordSize != kMlucRecordSize) return std::nullopt;
  const size_t fitting = (tag.size() - kMlucRecordsOffset) / kMlucRecordSize;
  const size_t records = std::min<size_t>(count, fitting);
  if (records == 0) return std::nullopt;
  for (size_t i = 0; i < records; ++i) {
    const size_t record = kMlucRecordsOffset + i * kMlucRecordSize;
    if (std::memcmp(tag.data() + record, "enUS", 4) == 0) return record;
  }
  return kMlucRecordsOffset;
}

// The chosen record's text of a multi-localised tag, as UTF-8. `tag` is the tag's data as far
// as it lies inside the profile; a record whose text reaches outside it gives no text.
std::optional<std::string> MlucText(std::span<const uint8_t> tag) {
  const std::optional<size_t> record = ChosenMlucRecord(tag);
  if (!record) return std::string();
  TByteReader reader(tag);
  reader.Seek(*record + 4);
  const uint32_t length = reader.U32BE();
  const uint32_t offset = reader.U32BE();
  if (!reader.Ok() || offset > tag.size() || length > tag.size() - offset) return std::string();
  const std::u16string text = Utf16BE(tag.subspan(offset, length));
  if (text.size() >= kMaxTextLength) return std::nullopt;
  return Utf16ToUtf8(text);
}

// The text of the tag whose data starts at `offset` and declares `size` bytes, read by the
// type signature at its start. An unknown type gives an empty text; nothing means the text is
// too long to take.
std::optional<std::string> TagText(std::span<const uint8_t> profile, size_t offset, size_t size) {
  const auto tag = profile.subspan(offset, std::min(size, profile.size() - offset));
  if (profile.size() - offset < 4) return std::string();
  const uint8_t* type = profile.data() + offset;
  if (std::memcmp(type, "desc", 4) == 0)
    return EightBitTextAt(profile, offset + kDescriptionTypeTextOffset);
  if (std::memcmp(type, "text", 4) == 0)
    return EightBitTextAt(profile, offset + kTextTypeTextOffset);
  if (std::memcmp(type, "mluc", 4) == 0) return MlucText(tag);
  return std::string();
}

}  // namespace

TICCTexts ExtractICCTexts(std::span<const uint8_t> profile) {
  TICCTexts texts;
  if (profile.size() <= kHeaderSize) return texts;
  texts.InputColorSpace = Signature(profile, 16);
  texts.OutputColorSpace = Signature(profile, 20);

  TByteReader reader(profile);
  reader.Seek(kHeaderSize);
  const int32_t count = reader.I32BE();
  if (!reader.Ok() || count < 0 || count > kMaxTagCount) return texts;

  // Offsets and sizes are compared as signed numbers against the profile length.
  const int64_t length = static_cast<int64_t>(profile.size());
  for (int32_t i = 0; i < count; ++i) {
    const size_t entry = kTagTableStart + kTagEntrySize * static_cast<size_t>(i);
    if (entry + kTagEntrySize > profile.size()) break;
    reader.Seek(entry);
    char signature[4];
    reader.Copy(signature, sizeof signature);
    const int32_t offset = reader.I32BE();
    const int32_t size = reader.I32BE();
    if (offset > length || offset < 0 || size > length || size < 0) break;
    if (size >= kMaxTextTagSize) continue;

    std::string* target = nullptr;
    if (std::memcmp(signature, "cprt", 4) == 0) target = &texts.Copyright;
    if (std::memcmp(signature, "desc", 4) == 0) target = &texts.Description;
    if (target == nullptr) continue;
    if (auto text = TagText(profile, static_cast<size_t>(offset), static_cast<size_t>(size)))
      *target = std::move(*text);
  }
  return texts;
}

}  // namespace tw
