// Content tests for TIFF-structured files: plain TIFF, camera raw files built on TIFF, and
// HD Photo. Each reads from the stream's current position and puts the position back.
#pragma once

#include "imageio/img_stream.h"

namespace tw {

// A TIFF header whose first directory loads and holds the image width and length tags.
bool TryTIFFStream(TImgStream& stream);
// A TIFF whose first directory marks a camera raw file (DNG version tag, a raw photometric
// interpretation, or a small preview with sub-directories and a maker tag).
bool IsCameraRawTIFF(TImgStream& stream);
// A little-endian TIFF-structured HD Photo file.
bool TryHDPStream(TImgStream& stream);

// The three tests above from one reading of the first directory: HD Photo first, then TIFF,
// told apart from camera raw.
enum class TTIFFFamily { kNone, kHDPhoto, kTIFF, kCameraRaw };
TTIFFFamily ClassifyTIFFStream(TImgStream& stream);

}  // namespace tw
