#include "platform/file_name.h"

#include <limits>

#include "platform/windows/wide_name.h"

namespace tw {

std::u16string FileNameFromHostBytes(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
    return {};
  const int count = static_cast<int>(bytes.size());
  const int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), count, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), count, wide.data(), length);
  return std::u16string(wide.begin(), wide.end());
}

std::optional<std::u16string> FileNameFromHostUnits(std::u16string_view units) {
  // Lone surrogates are legal in NTFS names: the units go to the wide API as they are.
  return std::u16string(units);
}

std::u16string_view BaseFileName(std::u16string_view fileName) {
  const size_t separator = fileName.find_last_of(u"/\\:");
  return separator == std::u16string_view::npos ? fileName : fileName.substr(separator + 1);
}

std::u16string FileNameKey(std::u16string_view fileName) {
  // NTFS compares names by upper-casing each UTF-16 unit with its own table, whatever the
  // user's language: the invariant locale's simple mapping does the same.
  std::wstring key = WideName(fileName);
  if (!key.empty() && key.size() <= static_cast<size_t>(std::numeric_limits<int>::max())) {
    const int length = static_cast<int>(key.size());
    if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, key.data(), length, key.data(),
                      length, nullptr, nullptr, 0) == 0) {
      for (wchar_t& unit : key)
        if (unit >= L'a' && unit <= L'z') unit = static_cast<wchar_t>(unit - L'a' + L'A');
    }
  }
  return std::u16string(key.begin(), key.end());
}

}  // namespace tw
