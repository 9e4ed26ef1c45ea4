// Profile texts as UTF-8. Makers write 8-bit texts either as UTF-8 or in the Western code page
// of their day, and nothing in the profile says which; the answer must not depend on the
// machine it is read on, so the code page is always Windows-1252.
#pragma once

#include <string>
#include <string_view>

namespace tw {

// True when `text` is well-formed UTF-8: shortest forms only, no surrogates, nothing past
// U+10FFFF.
bool IsValidUtf8(std::string_view text);

// `text` itself when it is valid UTF-8, else its bytes decoded as Windows-1252 and written as
// UTF-8. The five bytes that code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand
// for the code point of the same value.
std::string ProfileTextToUtf8(std::string_view text);

}  // namespace tw
