// The shared CMYK to sRGB transform state: the built-in CMYK profile and the sRGB profile,
// created on first use and kept for the life of the process.
#pragma once

namespace tw {

class TImgICC;

// Builds the shared state once; true when CMYK pixels can go through the profile. A failure
// is remembered, so every later call answers false at once.
bool InitCMYKProfile();

// The two profiles of the shared state; valid only after InitCMYKProfile answered true.
// Each keeps the transform last built from it (CMYK to sRGB, sRGB to CMYK).
TImgICC& SharedCMYKProfile();
TImgICC& SharedSRGBProfile();

}  // namespace tw
