// How the JPEG reader names a failure: libjpeg's own message when the library failed, the
// reader's words otherwise.
#pragma once

#include <string_view>

#include "formats/jpeg/jpeg_decompressor.h"
#include "imageio/progress.h"

namespace tw {

// Gives up the read. When libjpeg failed, its message ("JPEG: Corrupt JPEG data: ...") and
// its kind of error (memory, a feature not built in, damage) name the reason; otherwise
// fallback does, as damage.
void FailJpeg(const TProgressRec& progress, TJpegDecompressor& decoder, std::string_view fallback);

}  // namespace tw
