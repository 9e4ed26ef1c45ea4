// The built-in CMYK printer profile as the build embeds it: zlib-compressed bytes and the
// size they inflate to (generated from colourspace/cmyk_profile/fogra27l_cmyk.icc).
#pragma once

#include <cstddef>

namespace tw {

extern const unsigned char kBuiltinCmykProfileZ[];
extern const std::size_t kBuiltinCmykProfileZSize;
extern const std::size_t kBuiltinCmykProfileZRawSize;

}  // namespace tw
