// The colour management engine (lcms2) as the profile holder uses it: one silent context for
// the process and owning handles for profiles and transforms.
#pragma once

#include <lcms2.h>

#include <memory>
#include <type_traits>

namespace tw {

// The process-wide lcms2 context, created on first use and kept for the life of the process.
// Its error handler discards messages: a refused profile is a result, not something to print.
// An object with static storage that keeps lcms2 handles must call this in its constructor,
// so that the context is destroyed after it.
cmsContext LcmsContext();

struct TLcmsProfileCloser {
  void operator()(void* profile) const { cmsCloseProfile(profile); }
};
struct TLcmsTransformDeleter {
  void operator()(void* transform) const { cmsDeleteTransform(transform); }
};

// cmsHPROFILE and cmsHTRANSFORM are plain void pointers; these own one each.
using TLcmsProfile = std::unique_ptr<std::remove_pointer_t<cmsHPROFILE>, TLcmsProfileCloser>;
using TLcmsTransform = std::unique_ptr<std::remove_pointer_t<cmsHTRANSFORM>, TLcmsTransformDeleter>;

}  // namespace tw
