#include "colourspace/cmyk_profile.h"

#include <zlib.h>

#include <vector>

#include "colourspace/builtin_cmyk_profile.h"
#include "icc/img_icc.h"
#include "icc/lcms_engine.h"

namespace tw {
namespace {

enum class TCMYKStateStatus { untried, usable, unusable };

struct TCMYKProfileState {
  // The lcms2 context must outlive the profiles below, so it is created first.
  TCMYKProfileState() { LcmsContext(); }
  TImgICC fCMYK;
  TImgICC fSRGB;
  TCMYKStateStatus fStatus = TCMYKStateStatus::untried;
};

TCMYKProfileState& State() {
  static TCMYKProfileState state;
  return state;
}

std::vector<unsigned char> InflateBuiltinProfile() {
  std::vector<unsigned char> raw(kBuiltinCmykProfileZRawSize);
  uLongf size = static_cast<uLongf>(raw.size());
  if (uncompress(raw.data(), &size, kBuiltinCmykProfileZ,
                 static_cast<uLong>(kBuiltinCmykProfileZSize)) != Z_OK ||
      size != raw.size())
    return {};
  return raw;
}

bool BuildState(TCMYKProfileState& state) {
  const std::vector<unsigned char> raw = InflateBuiltinProfile();
  state.fCMYK.LoadFromBuffer(raw.data(), raw.size());
  if (!state.fCMYK.IsValid()) return false;
  state.fSRGB.Assign_sRGBProfile();
  // Build both transforms now by converting one black pixel each way.
  const unsigned char blackCMYK[4] = {0, 0, 0, 0};
  const unsigned char blackBGR[3] = {0, 0, 0};
  unsigned char bgr[3];
  unsigned char cmyk[4];
  const bool toRGB = state.fCMYK.Transform(state.fSRGB, csCMYK, csBGR, 0, 0, blackCMYK, bgr, 1);
  state.fSRGB.Transform(state.fCMYK, csBGR, csCMYK, 0, 0, blackBGR, cmyk, 1);
  return toRGB;
}

}  // namespace

bool InitCMYKProfile() {
  TCMYKProfileState& state = State();
  if (state.fStatus == TCMYKStateStatus::untried)
    state.fStatus = BuildState(state) ? TCMYKStateStatus::usable : TCMYKStateStatus::unusable;
  return state.fStatus == TCMYKStateStatus::usable;
}

TImgICC& SharedCMYKProfile() {
  return State().fCMYK;
}
TImgICC& SharedSRGBProfile() {
  return State().fSRGB;
}

}  // namespace tw
