/*
 * Converts between the raw bytes Linux uses for file names and the plugin's UTF-16 names, so that
 * any byte string survives the round trip. Well-formed UTF-8 sequences become their UTF-16 units.
 * Each byte that starts no valid sequence becomes the single unit U+DC00 plus that byte, and
 * NativeFileName turns such a unit back into the byte. Names given directly as UTF-16 units are
 * accepted only when every surrogate is paired. Keys compare names unit for unit, with no case
 * folding.
 */
#include "platform/file_name.h"

#include <cstdint>

#include "platform/linux/native_file_name.h"
#include "platform/utf.h"

namespace tw {
namespace {

constexpr char16_t kEscapeBase = 0xDC00;  // byte b travels as U+DC00 + b (b >= 0x80)

bool IsHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The length of the well-formed UTF-8 sequence at the start of bytes, or 0.
size_t Utf8SequenceLength(std::string_view bytes) {
  // bytes must not be empty; the only caller passes substr(i) with i below the size.
  const auto lead = static_cast<uint8_t>(bytes[0]);
  if (lead < 0x80) return 1;
  size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
  else return 0;
  if (bytes.size() < length) return 0;
  for (size_t i = 1; i < length; ++i)
    if ((static_cast<uint8_t>(bytes[i]) & 0xC0) != 0x80) return 0;
  const auto second = static_cast<uint8_t>(bytes[1]);
  // Overlong forms, surrogates and code points above U+10FFFF are not UTF-8.
  if (lead == 0xE0 && second < 0xA0) return 0;
  // ED followed by A0..BF would encode U+D800..U+DFFF, which are surrogates and not characters.
  if (lead == 0xED && second > 0x9F) return 0;
  if (lead == 0xF0 && second < 0x90) return 0;
  if (lead == 0xF4 && second > 0x8F) return 0;
  return length;
}

}  // namespace

std::u16string FileNameFromHostBytes(std::string_view bytes) {
  std::u16string name;
  name.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    const size_t length = Utf8SequenceLength(bytes.substr(i));
    if (length == 0) {
      // For example, a lone byte 0xFF becomes U+DCFF. A lead 0xE2 followed by 'a' becomes U+DCE2,
      // and 'a' is then decoded on the next pass.
      name.push_back(static_cast<char16_t>(kEscapeBase + static_cast<uint8_t>(bytes[i])));
      ++i;
      continue;
    }
    name += Utf8ToUtf16(bytes.substr(i, length));
    i += length;
  }
  return name;
}

std::optional<std::u16string> FileNameFromHostUnits(std::u16string_view units) {
  for (size_t i = 0; i < units.size(); ++i) {
    // A lone surrogate anywhere rejects the whole name, including units in U+DC80..U+DCFF that
    // would otherwise read back as escaped bytes.
    if (IsHighSurrogate(units[i]) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) {
      ++i;
      continue;
    }
    if (IsHighSurrogate(units[i]) || IsLowSurrogate(units[i])) return std::nullopt;
  }
  return std::u16string(units);
}

std::string NativeFileName(std::u16string_view fileName) {
  std::string bytes;
  bytes.reserve(fileName.size());
  size_t start = 0;
  for (size_t i = 0; i <= fileName.size(); ++i) {
    // i runs up to the size inclusive so that the last pending run is flushed. A unit in
    // U+DC80..U+DCFF is an escaped byte only when no high surrogate precedes it; otherwise it is
    // the low half of a pair. For "a", U+DCFF, "b": at i=1 "a" is flushed and 0xFF pushed, then at
    // i=3 "b" is flushed.
    const bool escape = i < fileName.size() && fileName[i] >= kEscapeBase + 0x80 &&
                        fileName[i] <= kEscapeBase + 0xFF &&
                        (i == 0 || !IsHighSurrogate(fileName[i - 1]));
    if (i < fileName.size() && !escape) continue;
    bytes += Utf16ToUtf8(fileName.substr(start, i - start));
    if (escape) bytes.push_back(static_cast<char>(fileName[i] - kEscapeBase));
    start = i + 1;
  }
  return bytes;
}

std::u16string_view BaseFileName(std::u16string_view fileName) {
  const size_t slash = fileName.find_last_of(u'/');
  return slash == std::u16string_view::npos ? fileName : fileName.substr(slash + 1);
}

std::u16string FileNameKey(std::u16string_view fileName) {
  return std::u16string(fileName);
}

}  // namespace tw
