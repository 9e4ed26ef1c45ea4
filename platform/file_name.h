// File names as the plugin carries them (UTF-16, the host interface's form) and as the
// operating system opens them. On Linux a name is a string of bytes that need not be UTF-8:
// bytes that are not UTF-8 travel inside the UTF-16 name as the lone low surrogates
// U+DC80..U+DCFF and come back out as the same bytes, so every name opens exactly the file
// the host named, and no two different names meet in one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tw {

// The name the 8-bit entry points were given, every byte kept.
std::u16string FileNameFromHostBytes(std::string_view bytes);
// The name the UTF-16 entry points were given; nothing when it is not valid UTF-16 (an
// unpaired surrogate), since no file of this system has such a name.
std::optional<std::u16string> FileNameFromHostUnits(std::u16string_view units);
// The bytes the operating system opens for a name made by the two functions above.
std::string NativeFileName(std::u16string_view fileName);

}  // namespace tw
