// Windows only: plugin file names for the wide API, and the system's error texts.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace tw {

// The name as the wide API takes it: the same UTF-16 units, zero-terminated.
inline std::wstring WideName(std::u16string_view fileName) {
  return std::wstring(fileName.begin(), fileName.end());
}

// The system's message for an error code, as UTF-8.
std::string SystemMessage(DWORD error);

}  // namespace tw
