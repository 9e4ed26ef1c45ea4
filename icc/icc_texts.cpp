#include "icc/icc_texts.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "imageio/byte_reader.h"

namespace tw {
namespace {

constexpr size_t kHeaderSize = 128;
constexpr size_t kTagTableStart = 132;
constexpr size_t kTagEntrySize = 12;
constexpr int32_t kMaxTagCount = 1000;
// Tags this large, and texts this long, are not taken.
constexpr int32_t kMaxTextTagSize = 1000;
constexpr size_t kMaxTextLength = 1000;
constexpr size_t kCopyrightTextOffset = 8;
constexpr size_t kDescriptionTextOffset = 12;

// Four header bytes as a string, cut at the first zero byte.
std::string Signature(std::span<const uint8_t> profile, size_t at) {
  const auto bytes = profile.subspan(at, 4);
  const auto end = std::find(bytes.begin(), bytes.end(), uint8_t{0});
  return std::string(bytes.begin(), end);
}

// The zero-terminated text at `at`, or nothing when it is 1000 characters or longer. A text
// that reaches the end of the profile without a zero byte ends there.
std::optional<std::string> TextAt(std::span<const uint8_t> profile, size_t at) {
  if (at >= profile.size()) return std::string();
  const auto rest = profile.subspan(at, std::min(profile.size() - at, kMaxTextLength + 1));
  const auto end = std::find(rest.begin(), rest.end(), uint8_t{0});
  const size_t length = static_cast<size_t>(end - rest.begin());
  if (length >= kMaxTextLength) return std::nullopt;
  return std::string(rest.begin(), end);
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

    const auto at = static_cast<size_t>(offset);
    if (std::memcmp(signature, "cprt", 4) == 0 && size < kMaxTextTagSize) {
      if (auto text = TextAt(profile, at + kCopyrightTextOffset)) texts.Copyright = *text;
    } else if (std::memcmp(signature, "desc", 4) == 0 && size < kMaxTextTagSize) {
      if (auto text = TextAt(profile, at + kDescriptionTextOffset)) texts.Description = *text;
    }
  }
  return texts;
}

}  // namespace tw
