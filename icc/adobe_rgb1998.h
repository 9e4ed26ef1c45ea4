// The built-in Adobe RGB (1998) display profile: 560 bytes written from the published
// parameters of the colour space (D65 white, its three primaries, gamma 563/256).
#pragma once

#include <cstdint>
#include <span>

namespace tw {

inline constexpr size_t kAdobeRGB1998ProfileSize = 560;

// The profile's bytes, built on first use and kept for the process.
std::span<const uint8_t> AdobeRGB1998Profile();

}  // namespace tw
