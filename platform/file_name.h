// File names as the plugin carries them (UTF-16, the host interface's form) and as the
// operating system opens them.
// Linux: a name is a string of bytes that need not be UTF-8: bytes that are not UTF-8 travel
// inside the UTF-16 name as the lone low surrogates U+DC80..U+DCFF and come back out as the
// same bytes, so every name opens exactly the file the host named, and no two different
// names meet in one.
// Windows: names are UTF-16 already and go to the wide API unchanged; 8-bit names are in
// the ANSI code page.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tw {

// The name the 8-bit entry points were given (Linux: every byte kept; Windows: converted
// from the ANSI code page).
std::u16string FileNameFromHostBytes(std::string_view bytes);
// The name the UTF-16 entry points were given. Linux: nothing when it is not valid UTF-16
// (an unpaired surrogate), since no file there has such a name. Windows: every name, lone
// surrogates included (they are legal there).
std::optional<std::u16string> FileNameFromHostUnits(std::u16string_view units);
// The last component of a name (after its last folder separator).
std::u16string_view BaseFileName(std::u16string_view fileName);
// The key under which the plugin remembers a file: names the file system takes for the same
// file give the same key. Linux: the name itself (names tell case apart). Windows: folded
// to upper case as the file system compares names (ordinal, no locale).
std::u16string FileNameKey(std::u16string_view fileName);

}  // namespace tw
