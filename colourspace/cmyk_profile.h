// The CMYK to sRGB transform state: the built-in CMYK profile and the sRGB profile with the
// transforms between them, created once on first use and kept for the life of the process.
// Decodes of several files may use it at once: its creation and every row it translates are
// short critical sections of its own lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>

#include "icc/img_icc.h"

namespace tw {

class TCMYKTransformState {
 public:
  TCMYKTransformState();

  // Inflates the zlib-compressed profile (rawSize bytes when inflated), loads it and builds
  // both transforms. Runs once: later calls answer the first outcome.
  bool Init(std::span<const unsigned char> compressedProfile, size_t rawSize);

  TImgICC& CMYK() { return fCMYK; }
  TImgICC& SRGB() { return fSRGB; }
  // Translates count inverted CMYK pixels into b, g, r; false when the state is not usable.
  bool CMYKRowToBGR(const uint8_t* source, uint8_t* dest, int count);

 private:
  enum class TStatus { untried, usable, unusable };
  bool Build(std::span<const unsigned char> compressedProfile, size_t rawSize);

  std::mutex fLock;  // guards everything below: the profiles keep their last transform
  TImgICC fCMYK;
  TImgICC fSRGB;
  TStatus fStatus = TStatus::untried;
};

// Builds the shared state from the built-in profile; true when CMYK pixels can go through
// it. A failure is remembered, so every later call answers false at once.
bool InitCMYKProfile();

// The two profiles of the shared state; usable only after InitCMYKProfile answered true.
// Each keeps the transform last built from it (CMYK to sRGB, sRGB to CMYK). For inspection
// while no decode runs; decodes translate through SharedCMYKRowToBGR.
TImgICC& SharedCMYKProfile();
TImgICC& SharedSRGBProfile();

// A row through the shared state's CMYK to sRGB transform; false when it is not usable.
bool SharedCMYKRowToBGR(const uint8_t* source, uint8_t* dest, int count);

}  // namespace tw
