// An ICC colour profile: a private copy of its bytes, the profile as the colour engine
// (lcms2) opened it, the texts it carries, and row transforms towards another profile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "colourspace/convert_color.h"
#include "icc/lcms_engine.h"

namespace tw {

class TImgStream;

class TImgICC {
 public:
  TImgICC();
  ~TImgICC();
  TImgICC(const TImgICC&) = delete;
  TImgICC& operator=(const TImgICC&) = delete;

  // Closes the profile and drops the bytes; the texts stay until the next load.
  void Clear();
  // Copies `length` bytes and opens them as a profile; the texts are taken from them too.
  void LoadFromBuffer(const void* buffer, size_t length);
  // With standard, the rest of the stream is the profile; otherwise a 32-bit little-endian
  // length comes first. Never reads more than the stream holds.
  void LoadFromStream(TImgStream& stream, bool standard);
  // Loads a copy of source's bytes.
  void Assign(const TImgICC& source);
  // Loads the built-in 560-byte Adobe RGB (1998) profile.
  void Assign_AdobeRGB1998();
  // Opens the engine's sRGB profile; there are no bytes and the texts are left as they are.
  void Assign_sRGBProfile();

  // True when the colour engine accepted the profile.
  bool IsValid() const { return fMSProfile != nullptr; }

  const uint8_t* Raw() const { return fRaw.empty() ? nullptr : fRaw.data(); }
  int RawLength() const { return fRawLen; }
  std::span<const uint8_t> RawBytes() const { return fRaw; }
  const std::string& Description() const { return fDescription; }
  const std::string& Copyright() const { return fCopyright; }
  const std::string& InputColorSpace() const { return fInputColorSpace; }
  const std::string& OutputColorSpace() const { return fOutputColorSpace; }
  // A transform of this profile has been applied and released.
  bool IsApplied() const { return fApplied; }
  cmsHTRANSFORM MSTransform() const { return fMSTransform.get(); }
  cmsHPROFILE MSProfile() const { return fMSProfile.get(); }

  // Converts `width` pixels of `input` (inputFormat) from this profile to `destination`,
  // writing `output` for csBGR and csCMYK output forms. The transform is built on first use
  // and rebuilt when forms, intent, flags or destination change. False when there is none
  // (a profile not valid, or forms that do not fit the profiles' colour spaces).
  bool Transform(const TImgICC& destination, TImgColorSpace inputFormat,
                 TImgColorSpace outputFormat, int intent, int flags, const void* input,
                 void* output, int width);
  // Deletes the transform; when there was one the profile counts as applied.
  void FreeTransform();
  bool IsTransforming() const { return fMSTransform != nullptr; }
  // True when rows of `inputFormat` fit this profile's data colour space.
  bool CheckTransform(TImgColorSpace inputFormat) const;

 private:
  void OpenProfile();
  void CloseProfile();
  void ReleaseTransform();
  bool BuildTransform(const TImgICC& destination, TImgColorSpace inputFormat,
                      TImgColorSpace outputFormat);

  std::vector<uint8_t> fRaw;
  int fRawLen = 0;
  TLcmsProfile fMSProfile;  // nullptr: not open
  bool fApplied = false;
  TImgColorSpace fInputFormat = csRGB;
  TImgColorSpace fOutputFormat = csRGB;
  // Destination of the current transform and the profile it had then; unowned, only
  // compared, never followed.
  const TImgICC* fDestination = nullptr;
  cmsHPROFILE fDestinationProfile = nullptr;
  int fIntent = 0;
  int fFlags = 0;
  TLcmsTransform fMSTransform;  // nullptr: none
  std::string fCopyright;
  std::string fDescription;
  std::string fInputColorSpace;
  std::string fOutputColorSpace;
};

}  // namespace tw
