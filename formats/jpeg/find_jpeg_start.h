// Locates the start-of-image marker of JPEG data that may follow a few bytes of other data
// (the JPEG reader and the format detection both rely on it).
#pragma once

#include <cstdint>

#include "imageio/img_stream.h"

namespace tw {

// How many candidate positions, counted from the stream's position, may hold the start.
inline constexpr int kJpegStartSearchWindow = 150;

// Returns the first position P, P+1, ... P+149 (P = the stream's position) where the bytes
// FF D8 FF stand, or -1 when none of them does. The stream is left at P in every case.
int64_t FindJpegStart(TImgStream& stream);

}  // namespace tw
