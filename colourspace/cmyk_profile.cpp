/*
 * Holds one process-wide CMYK to sRGB transform state, built lazily from the compressed built-in
 * profile. InitCMYKProfile builds it once through Init, which records the outcome.
 * SharedCMYKRowToBGR then translates rows under the same lock. SharedCMYKProfile and
 * SharedSRGBProfile hand out that state's two profile objects.
 */
#include "colourspace/cmyk_profile.h"

#include <zlib.h>

#include <vector>

#include "colourspace/builtin_cmyk_profile.h"
#include "icc/lcms_engine.h"

namespace tw {
namespace {

std::vector<unsigned char> Inflate(std::span<const unsigned char> compressed, size_t rawSize) {
  std::vector<unsigned char> raw(rawSize);
  uLongf size = static_cast<uLongf>(raw.size());
  // An empty buffer, a zlib error, or an inflated size other than rawSize all give an empty
  // vector.
  if (raw.empty() ||
      uncompress(raw.data(), &size, compressed.data(), static_cast<uLong>(compressed.size())) !=
          Z_OK ||
      size != raw.size())
    return {};
  return raw;
}

TCMYKTransformState& SharedState() {
  // A function-local static is constructed on the first call, and C++ makes that construction
  // happen once across threads.
  static TCMYKTransformState state;
  return state;
}

}  // namespace

// The lcms2 context must outlive the profiles of a static state, so it is created first.
TCMYKTransformState::TCMYKTransformState() {
  LcmsContext();
}

bool TCMYKTransformState::Init(std::span<const unsigned char> compressedProfile, size_t rawSize) {
  const std::lock_guard lock(fLock);
  // The outcome is kept, so a failed build is never tried again.
  if (fStatus == TStatus::untried)
    fStatus = Build(compressedProfile, rawSize) ? TStatus::usable : TStatus::unusable;
  return fStatus == TStatus::usable;
}

bool TCMYKTransformState::Build(std::span<const unsigned char> compressedProfile, size_t rawSize) {
  const std::vector<unsigned char> raw = Inflate(compressedProfile, rawSize);
  fCMYK.LoadFromBuffer(raw.data(), raw.size());
  if (!fCMYK.IsValid()) return false;
  fSRGB.Assign_sRGBProfile();
  // Build both transforms now by converting one black pixel each way.
  const unsigned char blackCMYK[4] = {0, 0, 0, 0};
  const unsigned char blackBGR[3] = {0, 0, 0};
  unsigned char bgr[3];
  unsigned char cmyk[4];
  const bool toRGB = fCMYK.Transform(fSRGB, csCMYK, csBGR, 0, 0, blackCMYK, bgr, 1);
  // Only the CMYK to sRGB result decides usability; the result of the reverse conversion is not
  // checked.
  fSRGB.Transform(fCMYK, csBGR, csCMYK, 0, 0, blackBGR, cmyk, 1);
  return toRGB;
}

bool TCMYKTransformState::CMYKRowToBGR(const uint8_t* source, uint8_t* dest, int count) {
  const std::lock_guard lock(fLock);
  if (fStatus != TStatus::usable) return false;
  return fCMYK.Transform(fSRGB, csCMYK, csBGR, 0, 0, source, dest, count);
}

bool InitCMYKProfile() {
  return SharedState().Init({kBuiltinCmykProfileZ, kBuiltinCmykProfileZSize},
                            kBuiltinCmykProfileZRawSize);
}

TImgICC& SharedCMYKProfile() {
  return SharedState().CMYK();
}
TImgICC& SharedSRGBProfile() {
  return SharedState().SRGB();
}

bool SharedCMYKRowToBGR(const uint8_t* source, uint8_t* dest, int count) {
  return SharedState().CMYKRowToBGR(source, dest, count);
}

}  // namespace tw
