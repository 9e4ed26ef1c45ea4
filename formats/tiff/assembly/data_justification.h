// Whether the bytes a TIFF file really holds for an image's strips or tiles can produce the
// pixels its tags claim. A few bytes must never make the reader allocate and decode a huge
// picture, so the claim is checked, before any allocation, against the largest expansion the
// image's compression allows.
#pragma once

#include <cstdint>

#include "formats/tiff/tiff_directory.h"
#include "formats/tiff/tiff_vars.h"

namespace tw {

// Bytes of the file that the strips or tiles of the image (and the JPEG interchange block, for
// old-style JPEG) cover, each byte counted once however many strips or tiles point at it,
// and only bytes the stream really holds.
uint64_t TIFFCoveredBytes(const TIFFDirectory& directory, const TTIFFVars& vars);

// Whether coveredBytes of the image's compression can decode to the image's pixels. Images
// of a compression the reader does not decode are not judged here (they decode to nothing).
bool TIFFBytesJustifyPicture(const TTIFFVars& vars, uint64_t coveredBytes);

// The two together: false for a picture the file's data cannot produce (a damaged file).
bool TIFFDataJustifiesPicture(const TIFFDirectory& directory, const TTIFFVars& vars);

}  // namespace tw
