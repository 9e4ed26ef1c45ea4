// Conversions between the UTF-16 texts of the host interface and the UTF-8 of Linux paths
// and 8-bit entry points. Invalid input never fails: it becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace tw {

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
// A zero-terminated UTF-16 text from the host, read up to its terminator.
std::u16string Utf16FromHost(const char16_t* text);

}  // namespace tw
