/*
 * Holds one ICC profile as a private copy of its bytes plus the lcms2 handle opened from them, and
 * caches one transform towards a destination profile. The byte loaders all run Clear, which
 * deletes any transform and closes the profile, then copy the bytes and call OpenProfile, which
 * opens the handle and refreshes the four texts from those bytes. Transform compares its arguments
 * with the key it remembered and rebuilds the cached transform only when one differs.
 * FreeTransform marks the profile as applied, and a later load resets that mark.
 */
#include "icc/img_icc.h"

#include <limits>

#include "icc/adobe_rgb1998.h"
#include "icc/color_records.h"
#include "icc/icc_texts.h"
#include "imageio/img_stream.h"

namespace tw {
namespace {

// Profiles larger than this cannot be described by the 32-bit length the holder keeps.
constexpr size_t kMaxProfileSize = static_cast<size_t>(std::numeric_limits<int32_t>::max());

// Transforms are always built perceptual, in the engine's best-quality mode.
constexpr cmsUInt32Number kTransformIntent = INTENT_PERCEPTUAL;
// The intent and flags given to Transform only decide when the transform is rebuilt;
// BuildTransform always passes these two constants.
constexpr cmsUInt32Number kTransformFlags = cmsFLAGS_HIGHRESPRECALC;

}  // namespace

TImgICC::TImgICC() = default;

TImgICC::~TImgICC() {
  // Clear deletes the transform before it closes the profile the transform was built from.
  Clear();
}

void TImgICC::Clear() {
  CloseProfile();
  fRaw.clear();
  // clear keeps the capacity; this hands the memory back as well.
  fRaw.shrink_to_fit();
  fRawLen = 0;
  // Must come after CloseProfile, whose FreeTransform sets the flag when a transform existed.
  fApplied = false;
}

void TImgICC::LoadFromBuffer(const void* buffer, size_t length) {
  Clear();
  // Lengths above the int32 maximum are dropped, so fRawLen always fits. A rejected or empty
  // buffer still reaches OpenProfile, which then opens nothing and sets all four texts empty.
  if (buffer && length > 0 && length <= kMaxProfileSize) {
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    fRaw.assign(bytes, bytes + length);
    fRawLen = static_cast<int>(length);
  }
  OpenProfile();
}

void TImgICC::LoadFromStream(TImgStream& stream, bool standard) {
  Clear();
  int64_t length = 0;
  if (standard) {
    // A position past the end gives a negative length, which is refused below.
    length = stream.Size() - stream.Position();
  } else {
    uint8_t prefix[4] = {};
    // Little-endian: the bytes 30 02 00 00 give 0x230, that is 560. If the four bytes cannot be
    // read, the length stays 0 and nothing is loaded; a top byte of 0x80 or more gives a value
    // above the cap.
    if (stream.ReadExact(prefix, 4))
      length = static_cast<int64_t>(prefix[0]) | static_cast<int64_t>(prefix[1]) << 8 |
               static_cast<int64_t>(prefix[2]) << 16 | static_cast<int64_t>(prefix[3]) << 24;
  }
  if (length > 0 && static_cast<uint64_t>(length) <= kMaxProfileSize) {
    fRaw = stream.ReadBytes(length);  // capped by what the stream holds
    // Taken from the bytes actually read, which may be fewer than the length asked for.
    fRawLen = static_cast<int>(fRaw.size());
  }
  OpenProfile();
}

void TImgICC::Assign(const TImgICC& source) {
  // Without this, LoadFromBuffer's Clear would free the very bytes it is about to copy.
  if (&source == this) return;
  LoadFromBuffer(source.fRaw.data(), source.fRaw.size());
}

void TImgICC::Assign_AdobeRGB1998() {
  const std::span<const uint8_t> profile = AdobeRGB1998Profile();
  LoadFromBuffer(profile.data(), profile.size());
}

void TImgICC::Assign_sRGBProfile() {
  Clear();
  // fRaw stays empty and OpenProfile is not called, so the texts of the previous load remain.
  fMSProfile.reset(cmsCreate_sRGBProfileTHR(LcmsContext()));
}

void TImgICC::OpenProfile() {
  // A null handle here means the engine refused the bytes; the cast is exact because loads cap the
  // size at the int32 maximum.
  if (!fRaw.empty())
    fMSProfile.reset(cmsOpenProfileFromMemTHR(LcmsContext(), fRaw.data(),
                                              static_cast<cmsUInt32Number>(fRaw.size())));
  // The texts are taken whether or not the engine accepted the bytes.
  TICCTexts texts = ExtractICCTexts(fRaw);
  fCopyright = std::move(texts.Copyright);
  fDescription = std::move(texts.Description);
  fInputColorSpace = std::move(texts.InputColorSpace);
  fOutputColorSpace = std::move(texts.OutputColorSpace);
}

void TImgICC::CloseProfile() {
  FreeTransform();
  fMSProfile.reset();
  // Resetting the key makes the next Transform rebuild.
  fInputFormat = fOutputFormat = csRGB;
  fDestination = nullptr;
  fDestinationProfile = nullptr;
  fIntent = fFlags = 0;
}

void TImgICC::ReleaseTransform() {
  fMSTransform.reset();
}

void TImgICC::FreeTransform() {
  // With no transform, fApplied keeps its value.
  if (!fMSTransform) return;
  ReleaseTransform();
  fApplied = true;
}

bool TImgICC::CheckTransform(TImgColorSpace inputFormat) const {
  if (!fMSProfile) return false;
  const cmsColorSpaceSignature space = cmsGetColorSpace(fMSProfile.get());
  const cmsColorSpaceSignature wanted = RecordColorSpace(inputFormat);
  // A form that maps to YCbCr passes for any three-channel profile space, for instance an RGB
  // profile.
  if (wanted == cmsSigYCbCrData) return cmsChannelsOf(space) == 3;
  return space == wanted;
}

bool TImgICC::BuildTransform(const TImgICC& destination, TImgColorSpace inputFormat,
                             TImgColorSpace outputFormat) {
  if (!fMSProfile || !destination.fMSProfile) return false;
  const cmsUInt32Number inType = RecordFormat(inputFormat);
  const cmsUInt32Number outType = RecordFormat(outputFormat);
  // A zero record format means the form has none, and no transform is built.
  if (inType == 0 || outType == 0) return false;
  fMSTransform.reset(cmsCreateTransformTHR(LcmsContext(), fMSProfile.get(), inType,
                                           destination.fMSProfile.get(), outType, kTransformIntent,
                                           kTransformFlags));
  return fMSTransform != nullptr;
}

bool TImgICC::Transform(const TImgICC& destination, TImgColorSpace inputFormat,
                        TImgColorSpace outputFormat, int intent, int flags, const void* input,
                        void* output, int width) {
  // The destination is compared by address and by profile handle, so reloading the same
  // destination object, which gives it a new handle, also forces a rebuild.
  const bool stale = !fMSTransform || inputFormat != fInputFormat ||
                     outputFormat != fOutputFormat || intent != fIntent || flags != fFlags ||
                     &destination != fDestination ||
                     destination.fMSProfile.get() != fDestinationProfile;
  if (stale) {
    ReleaseTransform();
    // A missing transform always counts as stale, so a failed build is tried again on each call.
    BuildTransform(destination, inputFormat, outputFormat);
    fInputFormat = inputFormat;
    fOutputFormat = outputFormat;
    fIntent = intent;
    fFlags = flags;
    fDestination = &destination;
    fDestinationProfile = destination.fMSProfile.get();
  }
  if (!fMSTransform) return false;
  // Width 0 or null buffers only build the transform and still return true.
  if (width > 0 && input && output) {
    const std::vector<TColorRecord> in =
        PackRecords(inputFormat, static_cast<const uint8_t*>(input), width);
    std::vector<TColorRecord> out(in.size());
    // The engine gets the number of packed records as its pixel count.
    cmsDoTransform(fMSTransform.get(), in.data(), out.data(),
                   static_cast<cmsUInt32Number>(in.size()));
    UnpackRecords(outputFormat, out, static_cast<uint8_t*>(output));
  }
  return true;
}

}  // namespace tw
