// Text helpers of the host tool: UTF-8 and UTF-16 conversion, display width, escaping.
#pragma once

#include <string>
#include <string_view>

#include "platform/utf.h"

namespace tw::host {

// The plugin's own conversions (invalid UTF-8 and unpaired surrogates become U+FFFD).
using tw::Utf16ToUtf8;
using tw::Utf8ToUtf16;
// Number of code points: the width a terminal gives the text in the common case.
std::size_t DisplayWidth(std::string_view utf8);
// The text as a JSON string literal, quotes included.
std::string JsonQuote(std::string_view utf8);
// Tabs, line breaks and backslashes written as \t, \n, \r and \\ so a value stays one cell.
std::string TsvEscape(std::string_view utf8);

}  // namespace tw::host
