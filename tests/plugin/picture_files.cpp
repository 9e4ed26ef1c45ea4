#include "picture_files.h"

#include <lcms2.h>

#include <stdexcept>
#include <string>

#include "tests/support/tiff_builder.h"

namespace tw::test {

std::vector<uint8_t> RgbTiff(const TRgbPicture& picture) {
  // Zero-filled with width * height * 3 bytes, so pixels missing from the list stay black. The
  // bound on 3 * i + 2 drops any pixels beyond the area: a 4 x 2 picture gives 24 bytes, and a
  // ninth pixel would be ignored.
  std::vector<uint8_t> strip(static_cast<std::size_t>(picture.width) * picture.height * 3, 0);
  for (std::size_t i = 0; i < picture.pixels.size() && 3 * i + 2 < strip.size(); ++i) {
    strip[3 * i] = picture.pixels[i].r;
    strip[3 * i + 1] = picture.pixels[i].g;
    strip[3 * i + 2] = picture.pixels[i].b;
  }
  TTiffIfd ifd;
  ifd.Long(256, static_cast<uint32_t>(picture.width))
      .Long(257, static_cast<uint32_t>(picture.height))
      .Add(258, 3, {8, 8, 8})
      .Short(259, picture.compression)
      .Short(262, 2)
      .Strips({strip})
      .Short(277, 3)
      .Long(278, static_cast<uint32_t>(picture.height))
      .Short(284, 1);
  // The nested directories are written only for a non-empty index, so an empty string leaves the
  // file with no Exif directory at all.
  if (!picture.interopIndex.empty()) {
    TTiffIfd interop;
    interop.Ascii(1, picture.interopIndex);
    TTiffIfd exif;
    exif.SubIfd(40965, interop);
    ifd.SubIfd(34665, exif);
  }
  // The profile bytes go in unchanged, with their own size as the count.
  if (!picture.iccProfile.empty()) {
    ifd.Raw(34675, 7, static_cast<uint32_t>(picture.iccProfile.size()), picture.iccProfile);
  }
  return TTiffBuilder(true).Add(ifd).Build();
}

namespace {

void WriteTextTag(cmsHPROFILE profile, cmsTagSignature tag, const char* text) {
  cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(mlu, "en", "US", text);
  cmsWriteTag(profile, tag, mlu);
  cmsMLUfree(mlu);
}

// A German record first, so that a reader taking the first record shows the wrong one.
void WriteGermanAndEnglishTag(cmsHPROFILE profile, cmsTagSignature tag, const char16_t* english) {
  // Each UTF-16 unit becomes one wide character. That is enough for the texts passed here, which
  // are all single-unit characters.
  std::wstring wide;
  for (const char16_t* unit = english; *unit != 0; ++unit) wide.push_back(*unit);
  cmsMLU* mlu = cmsMLUalloc(nullptr, 2);
  cmsMLUsetWide(mlu, "de", "DE", L"Nicht dieser Text");
  cmsMLUsetWide(mlu, "en", "US", wide.c_str());
  cmsWriteTag(profile, tag, mlu);
  cmsMLUfree(mlu);
}

// Takes ownership of the profile and closes it, so a caller must not touch the handle afterwards.
std::vector<uint8_t> SavedProfile(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  // The first call with a null buffer only reports the size that the second call fills.
  cmsSaveProfileToMem(profile, nullptr, &size);
  std::vector<uint8_t> bytes(size);
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  return bytes;
}

}  // namespace

std::vector<uint8_t> TestProfile() {
  cmsHPROFILE profile = cmsCreate_sRGBProfile();
  if (profile == nullptr) throw std::runtime_error("lcms2 cannot create a profile");
  // The version is set before the texts are written, so the saved profile carries both.
  cmsSetProfileVersion(profile, 2.1);
  WriteTextTag(profile, cmsSigProfileDescriptionTag, kTestProfileDescription);
  WriteTextTag(profile, cmsSigCopyrightTag, kTestProfileCopyright);
  return SavedProfile(profile);
}

std::vector<uint8_t> TestProfileV4() {
  cmsHPROFILE profile = cmsCreate_sRGBProfile();
  if (profile == nullptr) throw std::runtime_error("lcms2 cannot create a profile");
  cmsSetProfileVersion(profile, 4.3);
  WriteGermanAndEnglishTag(profile, cmsSigProfileDescriptionTag, kTestProfileV4Description);
  WriteGermanAndEnglishTag(profile, cmsSigCopyrightTag, kTestProfileV4Copyright);
  return SavedProfile(profile);
}

}  // namespace tw::test
