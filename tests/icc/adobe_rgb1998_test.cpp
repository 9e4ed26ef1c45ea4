// The built-in Adobe RGB (1998) profile: its layout, and colours through it against the
// colour engine's own construction of the same space.
#include "icc/adobe_rgb1998.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <array>
#include <cstdlib>
#include <string>

#include "icc/img_icc.h"

namespace tw {
namespace {

// Reads a big-endian 32-bit value, the byte order ICC profiles use for their fields.
uint32_t U32At(std::span<const uint8_t> p, size_t at) {
  return uint32_t{p[at]} << 24 | uint32_t{p[at + 1]} << 16 | uint32_t{p[at + 2]} << 8 | p[at + 3];
}
// Takes four raw bytes as a signature, without checking them.
std::string SigAt(std::span<const uint8_t> p, size_t at) {
  return std::string(reinterpret_cast<const char*>(p.data() + at), 4);
}

TEST(AdobeRGB1998Profile, HeaderFields) {
  const auto p = AdobeRGB1998Profile();
  // The header's first field is the profile's own length, so it must match the byte count.
  ASSERT_EQ(p.size(), 560u);
  EXPECT_EQ(U32At(p, 0), 560u);
  // The header offsets checked here follow the ICC layout: CMM, version, device class, colour
  // space, connection space, creation time, file signature, platform, flags, manufacturer, model,
  // rendering intent and creator.
  EXPECT_EQ(SigAt(p, 4), "ADBE");
  EXPECT_EQ(U32At(p, 8), 0x02100000u);
  EXPECT_EQ(SigAt(p, 12), "mntr");
  EXPECT_EQ(SigAt(p, 16), "RGB ");
  EXPECT_EQ(SigAt(p, 20), "XYZ ");
  const std::array<uint16_t, 6> date = {2000, 8, 11, 19, 51, 59};
  for (size_t i = 0; i < date.size(); ++i)
    EXPECT_EQ(p[24 + 2 * i] << 8 | p[25 + 2 * i], date[i]) << "date field " << i;
  EXPECT_EQ(SigAt(p, 36), "acsp");
  EXPECT_EQ(SigAt(p, 40), "APPL");
  EXPECT_EQ(U32At(p, 44), 0u);
  EXPECT_EQ(SigAt(p, 48), "none");
  EXPECT_EQ(U32At(p, 52), 0u);
  EXPECT_EQ(U32At(p, 64), 0u);
  EXPECT_EQ(SigAt(p, 80), "ADBE");
}

TEST(AdobeRGB1998Profile, TagsInOrderWithTheirSizesAndTypes) {
  const auto p = AdobeRGB1998Profile();
  struct TExpected {
    const char* signature;
    uint32_t size;
    const char* type;
  };
  const TExpected tags[] = {{"cprt", 50, "text"}, {"desc", 107, "desc"}, {"wtpt", 20, "XYZ "},
                            {"bkpt", 20, "XYZ "}, {"rTRC", 14, "curv"},  {"gTRC", 14, "curv"},
                            {"bTRC", 14, "curv"}, {"rXYZ", 20, "XYZ "},  {"gXYZ", 20, "XYZ "},
                            {"bXYZ", 20, "XYZ "}};
  // The tag count follows the 128-byte header, and the 12-byte entries (signature, offset, size)
  // start at 132.
  ASSERT_EQ(U32At(p, 128), 10u);
  for (size_t i = 0; i < 10; ++i) {
    const size_t entry = 132 + 12 * i;
    const uint32_t offset = U32At(p, entry + 4);
    EXPECT_EQ(SigAt(p, entry), tags[i].signature);
    EXPECT_EQ(U32At(p, entry + 8), tags[i].size) << tags[i].signature;
    // Tag data starts on four-byte boundaries; the bounds assertion keeps the type read below
    // inside the profile.
    EXPECT_EQ(offset % 4, 0u) << tags[i].signature;
    ASSERT_LE(offset + tags[i].size, 560u) << tags[i].signature;
    EXPECT_EQ(SigAt(p, offset), tags[i].type) << tags[i].signature;
  }
  // The curves hold one entry: gamma 2.19921875 as 8.8 fixed point.
  const uint32_t red = U32At(p, 132 + 12 * 4 + 4);
  // The red curve is tag 4, whose offset field is at 132 + 48 + 4 = 184; its entry count sits at
  // +8 after the type and reserved bytes, and the entry at +12 is 0x0233 = 563, with 563/256 =
  // 2.19921875.
  EXPECT_EQ(U32At(p, red + 8), 1u);
  EXPECT_EQ(p[red + 12] << 8 | p[red + 13], 0x0233);
}

TEST(AdobeRGB1998Profile, HolderLoadsItAsAValidProfile) {
  TImgICC icc;
  icc.Assign_AdobeRGB1998();
  EXPECT_TRUE(icc.IsValid());
  EXPECT_EQ(icc.RawLength(), 560);
  EXPECT_EQ(icc.Description(), "Adobe RGB (1998)");
  EXPECT_FALSE(icc.Copyright().empty());
  EXPECT_EQ(icc.InputColorSpace(), "RGB ");
  // The holder must report the same colour spaces that the header tests read at offsets 16 and 20.
  EXPECT_EQ(icc.OutputColorSpace(), "XYZ ");
}

// The colour engine's own profile of the space: D65 white, the three primaries and the
// 563/256 gamma.
cmsHPROFILE EngineAdobeRGB() {
  // The white point and primaries are given as xy chromaticities, each with Y = 1.
  cmsCIExyY white = {0.3127, 0.3290, 1.0};
  cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
  cmsToneCurve* gamma = cmsBuildGamma(nullptr, 563.0 / 256.0);
  cmsToneCurve* curves[3] = {gamma, gamma, gamma};
  // The profile keeps its own copies of the curves, so the one shared gamma curve can be freed
  // right after.
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsFreeToneCurve(gamma);
  return profile;
}

std::array<uint16_t, 3> ToLab(cmsHPROFILE from, std::array<uint16_t, 3> rgb) {
  // The Lab v4 profile with the default D50 white; relative colorimetric maps each source white
  // onto it.
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  cmsHTRANSFORM t = cmsCreateTransform(from, TYPE_RGB_16, lab, TYPE_Lab_16,
                                       INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
  std::array<uint16_t, 3> out{};
  cmsDoTransform(t, rgb.data(), out.data(), 1);
  cmsDeleteTransform(t);
  cmsCloseProfile(lab);
  return out;
}

TEST(AdobeRGB1998Profile, ColoursAgreeWithTheEngineConstruction) {
  const auto bytes = AdobeRGB1998Profile();
  // Our bytes go through the engine's own parser, so a malformed tag shows up as a null profile
  // below.
  cmsHPROFILE ours =
      cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
  cmsHPROFILE reference = EngineAdobeRGB();
  ASSERT_NE(ours, nullptr);
  ASSERT_NE(reference, nullptr);
  // The pure primaries, white, mid grey, an arbitrary mix and black cover each matrix column and
  // both ends and the middle of the curve.
  const std::array<std::array<uint16_t, 3>, 7> colours = {{{65535, 0, 0},
                                                           {0, 65535, 0},
                                                           {0, 0, 65535},
                                                           {65535, 65535, 65535},
                                                           {32768, 32768, 32768},
                                                           {10000, 40000, 60000},
                                                           {0, 0, 0}}};
  for (const auto& rgb : colours) {
    const auto a = ToLab(ours, rgb);
    const auto b = ToLab(reference, rgb);
    // In TYPE_Lab_16 the L channel runs from 0 to 100 over 0 to 65535, so 64 steps is about 0.1 in
    // L.
    for (int c = 0; c < 3; ++c)  // 16-bit Lab steps; 64 is a quarter of an 8-bit step
      EXPECT_LE(std::abs(a[c] - b[c]), 64)
          << "rgb " << rgb[0] << "," << rgb[1] << "," << rgb[2] << " channel " << c;
  }
  // Closed only here, after every transform made from them was deleted inside ToLab.
  cmsCloseProfile(ours);
  cmsCloseProfile(reference);
}

}  // namespace
}  // namespace tw
