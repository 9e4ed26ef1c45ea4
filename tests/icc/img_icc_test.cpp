// The profile holder: loading, validity, texts of real profiles, and row transforms with
// their 16-bit record conventions.
#include "icc/img_icc.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "icc_profile_builder.h"
#include "imageio/img_stream.h"

namespace tw {
namespace {

// Installed system profiles are looked for here; the tests that use them skip the files that are
// absent instead of failing.
const std::filesystem::path kSystemProfiles = "/usr/share/color/icc";

// Returns the whole file as bytes; callers check that the path exists before calling.
std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The engine's sRGB profile saved as bytes of the given ICC version (2.1: ASCII texts;
// 4.3: multi-localised texts).
std::vector<uint8_t> EngineSRGBBytes(double version) {
  cmsHPROFILE p = cmsCreate_sRGBProfile();
  cmsSetProfileVersion(p, version);
  cmsUInt32Number size = 0;
  // The first save call, with no buffer, only reports the size needed; the second fills a buffer
  // of exactly that size.
  cmsSaveProfileToMem(p, nullptr, &size);
  std::vector<uint8_t> bytes(size);
  cmsSaveProfileToMem(p, bytes.data(), &size);
  cmsCloseProfile(p);
  return bytes;
}

void Load(TImgICC& icc, const std::vector<uint8_t>& bytes) {
  icc.LoadFromBuffer(bytes.data(), bytes.size());
}

// A default holder has no bytes, no texts and no transform, so every query gives its empty answer.
TEST(ImgICC, EmptyHolderIsNotValid) {
  TImgICC icc;
  EXPECT_FALSE(icc.IsValid());
  EXPECT_EQ(icc.RawLength(), 0);
  EXPECT_EQ(icc.Raw(), nullptr);
  EXPECT_EQ(icc.Description(), "");
  EXPECT_FALSE(icc.IsTransforming());
  EXPECT_FALSE(icc.IsApplied());
}

TEST(ImgICC, TextsOfInstalledProfiles) {
  struct TCase {
    const char* file;
    const char* description;
    const char* copyright;
    const char* space;
  };
  // Version 2 profiles carry ASCII texts; version 4 ones multi-localised texts (null: a
  // description is shown, in the distribution's wording).
  const TCase cases[] = {
      {"sRGB.icc", "sRGB", "no copyright, use freely", "RGB "},
      {"ghostscript/default_rgb.icc", "Artifex Software sRGB ICC Profile",
       "Copyright Artifex Software 2011", "RGB "},
      {"ghostscript/default_cmyk.icc", "Artifex CMYK SWOP Profile",
       "Copyright Artifex Software 2011", "CMYK"},
      {"ghostscript/ps_rgb.icc", nullptr, nullptr, "RGB "},
      {"ghostscript/ps_gray.icc", nullptr, nullptr, "GRAY"},
  };
  // Counts the profiles actually found, so a machine with only some of them still checks those,
  // and the test is skipped only when none exists.
  int found = 0;
  for (const TCase& c : cases) {
    const auto path = kSystemProfiles / c.file;
    if (!std::filesystem::exists(path)) continue;
    ++found;
    TImgICC icc;
    Load(icc, ReadFile(path));
    EXPECT_TRUE(icc.IsValid()) << c.file;
    if (c.description != nullptr) {
      EXPECT_EQ(icc.Description(), c.description) << c.file;
      EXPECT_EQ(icc.Copyright(), c.copyright) << c.file;
    } else {
      // Version 4 descriptions differ between distributions, so only their presence is checked.
      EXPECT_FALSE(icc.Description().empty()) << c.file;
    }
    EXPECT_EQ(icc.InputColorSpace(), c.space) << c.file;
  }
  // The skip comes after the loop, so checks on any profile found have already run.
  if (found == 0) GTEST_SKIP() << "no profiles installed under " << kSystemProfiles;
}

// Saving the engine's own sRGB profile in both versions shows that both text encodings give
// identical strings.
TEST(ImgICC, Version2AndVersion4TextsOfTheSameProfile) {
  TImgICC v2;
  Load(v2, EngineSRGBBytes(2.1));
  EXPECT_TRUE(v2.IsValid());
  EXPECT_EQ(v2.Description(), "sRGB built-in");
  EXPECT_FALSE(v2.Copyright().empty());

  // Version 4 keeps the same texts in multi-localised tags.
  TImgICC v4;
  Load(v4, EngineSRGBBytes(4.3));
  EXPECT_TRUE(v4.IsValid());
  EXPECT_EQ(v4.Description(), v2.Description());
  EXPECT_EQ(v4.Copyright(), v2.Copyright());
}

TEST(ImgICC, BytesTheEngineRefusesAreKeptButNotValid) {
  TImgICC icc;
  // 300 bytes of 0x5A are no profile, yet the holder keeps a copy of all of them, checked through
  // the last byte at index 299.
  const std::vector<uint8_t> garbage(300, 0x5A);
  Load(icc, garbage);
  EXPECT_FALSE(icc.IsValid());
  EXPECT_EQ(icc.RawLength(), 300);
  ASSERT_NE(icc.Raw(), nullptr);
  EXPECT_EQ(icc.Raw()[299], 0x5A);

  // Exactly 128 bytes: no texts, whatever the engine thinks of them.
  auto header = test::BuildProfile({});
  // Texts need more than 128 bytes, so a bare header gives none, while the raw length still
  // records all 128.
  header.resize(128);
  Load(icc, header);
  EXPECT_EQ(icc.InputColorSpace(), "");
  EXPECT_EQ(icc.RawLength(), 128);
}

// After Clear, validity and bytes are gone but the description of the earlier profile is still
// reported.
TEST(ImgICC, ClearKeepsTextsAndDropsEverythingElse) {
  TImgICC icc;
  icc.Assign_AdobeRGB1998();
  icc.Clear();
  EXPECT_FALSE(icc.IsValid());
  EXPECT_EQ(icc.RawLength(), 0);
  EXPECT_EQ(icc.Description(), "Adobe RGB (1998)");
}

TEST(ImgICC, LoadFromStreamWholeOrLengthPrefixed) {
  const std::vector<uint8_t> profile = EngineSRGBBytes(2.1);

  TImgMemStream whole{std::vector<uint8_t>(profile)};
  TImgICC a;
  // true reads the whole stream as the profile; false first reads a 4-byte length.
  a.LoadFromStream(whole, true);
  EXPECT_TRUE(a.IsValid());
  EXPECT_EQ(a.RawLength(), static_cast<int>(profile.size()));

  // The length is little-endian: a 3000-byte profile (0x0BB8) gives B8 0B 00 00. Only the two low
  // bytes are written, so this assumes a profile under 65536 bytes.
  std::vector<uint8_t> prefixed = {static_cast<uint8_t>(profile.size()),
                                   static_cast<uint8_t>(profile.size() >> 8), 0, 0};
  prefixed.insert(prefixed.end(), profile.begin(), profile.end());
  // RawLength equal to the profile size shows the trailing byte was not read into it.
  prefixed.push_back(0xEE);  // bytes after the profile are not part of it
  TImgMemStream withLength{std::move(prefixed)};
  TImgICC b;
  b.LoadFromStream(withLength, false);
  EXPECT_TRUE(b.IsValid());
  EXPECT_EQ(b.RawLength(), static_cast<int>(profile.size()));
  EXPECT_EQ(b.Description(), "sRGB built-in");
}

TEST(ImgICC, LoadFromStreamNeverTakesMoreThanTheStreamHolds) {
  // A length of 0x7FFFFFF0 with 10 bytes behind it.
  std::vector<uint8_t> bytes = {0xF0, 0xFF, 0xFF, 0x7F};
  bytes.resize(14, 0x11);
  TImgMemStream stream{std::move(bytes)};
  TImgICC icc;
  icc.LoadFromStream(stream, false);
  // The load is cut to the 10 bytes present, which are too few to be valid.
  EXPECT_EQ(icc.RawLength(), 10);
  EXPECT_FALSE(icc.IsValid());

  // A stream without even a length prefix leaves the holder with no bytes.
  TImgMemStream empty;
  icc.LoadFromStream(empty, false);
  EXPECT_EQ(icc.RawLength(), 0);
}

TEST(ImgICC, AssignCopiesTheBytes) {
  TImgICC source;
  source.Assign_AdobeRGB1998();
  TImgICC copy;
  copy.Assign(source);
  EXPECT_TRUE(copy.IsValid());
  // 560 is the byte size of the built-in Adobe RGB (1998) profile; a different Raw pointer shows
  // the copy has its own buffer.
  EXPECT_EQ(copy.RawLength(), 560);
  EXPECT_NE(copy.Raw(), source.Raw());
  EXPECT_EQ(copy.Description(), "Adobe RGB (1998)");
}

// The sRGB profile is valid without raw bytes, and assigning it does not replace the earlier
// description.
TEST(ImgICC, SRGBProfileHasNoBytesAndLeavesTexts) {
  TImgICC icc;
  icc.Assign_AdobeRGB1998();
  icc.Assign_sRGBProfile();
  EXPECT_TRUE(icc.IsValid());
  EXPECT_EQ(icc.RawLength(), 0);
  EXPECT_EQ(icc.Description(), "Adobe RGB (1998)");
}

// --- Transforms -------------------------------------------------------------------------

struct TProfiles {
  TImgICC srgb;
  TImgICC adobe;
  TProfiles() {
    srgb.Assign_sRGBProfile();
    adobe.Assign_AdobeRGB1998();
  }
};

// The same profile on both sides must give back the input colours whatever the row layout, always
// written here as BGR.
TEST(ImgICCTransform, SameProfileKeepsColoursInEveryRGBForm) {
  TProfiles p;
  struct TCase {
    TImgColorSpace form;
    std::vector<uint8_t> row;  // two pixels: (10, 20, 30) and (250, 128, 0) as r, g, b
  };
  const TCase cases[] = {
      {csRGB, {10, 20, 30, 250, 128, 0}},
      {csBGR, {30, 20, 10, 0, 128, 250}},
      {csRGB48, {0x00, 10, 0xFF, 20, 0x80, 30, 0x00, 250, 0x7F, 128, 0x00, 0}},
      {csRGB48_SE, {10, 0x00, 20, 0xFF, 30, 0x80, 250, 0x00, 128, 0x7F, 0, 0x00}},
  };
  for (const TCase& c : cases) {
    std::array<uint8_t, 6> out{};
    ASSERT_TRUE(p.srgb.Transform(p.srgb, c.form, csBGR, 0, 0, c.row.data(), out.data(), 2))
        << "form " << c.form;
    const std::array<uint8_t, 6> expected = {30, 20, 10, 0, 128, 250};
    for (size_t i = 0; i < out.size(); ++i)
      EXPECT_NEAR(out[i], expected[i], 1) << "form " << c.form << " byte " << i;
  }
}

TEST(ImgICCTransform, GrayAndLabRowsReachRGB) {
  TImgICC srgb;
  srgb.Assign_sRGBProfile();

  TImgICC gray;
  // A gamma 2.2 grey profile with a D50 white point, saved and reloaded as bytes like any other
  // profile.
  cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
  cmsHPROFILE grayProfile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
  cmsFreeToneCurve(curve);
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(grayProfile, nullptr, &size);
  std::vector<uint8_t> bytes(size);
  cmsSaveProfileToMem(grayProfile, bytes.data(), &size);
  cmsCloseProfile(grayProfile);
  Load(gray, bytes);
  ASSERT_TRUE(gray.CheckTransform(csGray8));
  const uint8_t grays[2] = {0, 255};
  uint8_t out[6] = {};
  ASSERT_TRUE(gray.Transform(srgb, csGray8, csBGR, 0, 0, grays, out, 2));
  // Grey 0 must give nearly black (channel sum at most 3), grey 255 nearly white (each channel
  // about 253 or more).
  EXPECT_LE(out[0] + out[1] + out[2], 3);
  EXPECT_GE(out[3] + out[4] + out[5], 3 * 253);

  TImgICC lab;
  cmsHPROFILE labProfile = cmsCreateLab4Profile(nullptr);
  cmsSaveProfileToMem(labProfile, nullptr, &size);
  bytes.resize(size);
  cmsSaveProfileToMem(labProfile, bytes.data(), &size);
  cmsCloseProfile(labProfile);
  Load(lab, bytes);
  ASSERT_TRUE(lab.CheckTransform(csCIELab));
  // L 60%; a at its most negative must come out green, at its most positive red: a is a
  // signed byte centred on 0, and -128 must not wrap round to the red end.
  const uint8_t labs[9] = {153, 0, 0, 153, 0x80, 0, 153, 0x7F, 0};
  uint8_t rgb[9] = {};
  ASSERT_TRUE(lab.Transform(srgb, csCIELab, csBGR, 0, 0, labs, rgb, 3));
  // In BGR output, index 0 is blue and 2 is red; a neutral grey has them roughly equal.
  EXPECT_NEAR(rgb[0], rgb[2], 3) << "a = 0 is neutral";
  EXPECT_GT(rgb[4], rgb[5] + 60) << "a = -128 is green";
  EXPECT_GT(rgb[8], rgb[7] + 60) << "a = 127 is red";
}

TEST(ImgICCTransform, CMYKOutputIsStoredInverted) {
  const auto path = kSystemProfiles / "ghostscript/default_cmyk.icc";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " missing";
  TImgICC cmyk;
  Load(cmyk, ReadFile(path));
  TImgICC srgb;
  srgb.Assign_sRGBProfile();
  const uint8_t bgr[6] = {255, 255, 255, 0, 0, 0};  // white, black
  uint8_t out[8] = {};
  // The profile called is the source, the argument the destination.
  ASSERT_TRUE(srgb.Transform(cmyk, csBGR, csCMYK, 0, 0, bgr, out, 2));
  // CMYK bytes are stored inverted, so 255 means no ink: white must give at least 250 in all four
  // channels, and black a low K byte at index 7.
  for (int i = 0; i < 4; ++i) EXPECT_GE(out[i], 250) << "white takes no ink, channel " << i;
  EXPECT_LE(out[7], 80) << "black takes much black ink";

  // And back: the inverted bytes are read as ink amounts 255 - byte.
  uint8_t back[6] = {};
  ASSERT_TRUE(cmyk.Transform(srgb, csCMYK, csBGR, 0, 0, out, back, 2));
  // White must come back with channels averaging at least 240, black with channels averaging at
  // most 40.
  EXPECT_GE(back[0] + back[1] + back[2], 3 * 240);
  EXPECT_LE(back[3] + back[4] + back[5], 3 * 40);
}

TEST(ImgICCTransform, RebuildsWhenFormsOrDestinationChange) {
  TProfiles p;
  const uint8_t green[3] = {0, 255, 0};  // the same bytes in either order
  uint8_t toSRGB[3] = {};
  uint8_t toAdobe[3] = {};
  ASSERT_TRUE(p.srgb.Transform(p.srgb, csRGB, csBGR, 0, 0, green, toSRGB, 1));
  // MSTransform exposes the cached engine transform, so comparing handles shows whether a call
  // reused or rebuilt it.
  const cmsHTRANSFORM first = p.srgb.MSTransform();
  ASSERT_TRUE(p.srgb.Transform(p.srgb, csRGB, csBGR, 0, 0, green, toSRGB, 1));
  EXPECT_EQ(p.srgb.MSTransform(), first) << "same request reuses the transform";

  // Another destination gets its own transform: sRGB green is less saturated in Adobe RGB.
  ASSERT_TRUE(p.srgb.Transform(p.adobe, csRGB, csBGR, 0, 0, green, toAdobe, 1));
  // Less than toSRGB[1] + 1 means the green byte is at most the sRGB value.
  EXPECT_LT(toAdobe[1], toSRGB[1] + 1);
  EXPECT_GT(toAdobe[0], 30) << "blue of sRGB green in Adobe RGB";
  EXPECT_GT(toAdobe[2], 50) << "red of sRGB green in Adobe RGB";

  // A change of input form rebuilds as well: csBGR reads the bytes the other way round.
  const uint8_t blueFirst[3] = {255, 0, 0};
  uint8_t out[3] = {};
  // The previous call read csRGB; without a rebuild the first byte would still be taken as red and
  // out[2] would be 255 instead of 0.
  ASSERT_TRUE(p.srgb.Transform(p.srgb, csBGR, csBGR, 0, 0, blueFirst, out, 1));
  EXPECT_NEAR(out[0], 255, 1);
  EXPECT_NEAR(out[2], 0, 1);
}

// An empty holder fails as either source or destination, and a CMYK row does not match an RGB
// profile. No transform is kept and the output bytes stay 7.
TEST(ImgICCTransform, FailsWithoutUsableProfiles) {
  TProfiles p;
  TImgICC empty;
  uint8_t in[4] = {1, 2, 3, 4};
  uint8_t out[4] = {7, 7, 7, 7};
  EXPECT_FALSE(empty.Transform(p.srgb, csRGB, csBGR, 0, 0, in, out, 1));
  EXPECT_FALSE(p.srgb.Transform(empty, csRGB, csBGR, 0, 0, in, out, 1));
  // CMYK rows do not fit an RGB profile.
  EXPECT_FALSE(p.srgb.CheckTransform(csCMYK));
  EXPECT_FALSE(p.srgb.Transform(p.srgb, csCMYK, csBGR, 0, 0, in, out, 1));
  EXPECT_FALSE(p.srgb.IsTransforming());
  EXPECT_EQ(out[0], 7) << "nothing written on failure";
}

TEST(ImgICCTransform, FreeTransformMarksTheProfileApplied) {
  TProfiles p;
  // Freeing when no transform exists does not mark the profile applied.
  p.srgb.FreeTransform();
  EXPECT_FALSE(p.srgb.IsApplied()) << "nothing was applied yet";

  const uint8_t px[3] = {1, 2, 3};
  uint8_t out[3];
  ASSERT_TRUE(p.adobe.Transform(p.srgb, csRGB, csBGR, 0, 0, px, out, 1));
  EXPECT_TRUE(p.adobe.IsTransforming());
  // Freeing a transform that was built sets the applied flag, and a later Assign clears it again.
  p.adobe.FreeTransform();
  EXPECT_FALSE(p.adobe.IsTransforming());
  EXPECT_TRUE(p.adobe.IsApplied());
  p.adobe.Assign_AdobeRGB1998();  // a new load starts unapplied
  EXPECT_FALSE(p.adobe.IsApplied());
}

TEST(ImgICCTransform, OtherOutputFormsWriteNothing) {
  TProfiles p;
  const uint8_t px[3] = {1, 2, 3};
  uint8_t out[3] = {9, 9, 9};
  // With csRGB as the output form the call reports success but leaves the output bytes at 9.
  EXPECT_TRUE(p.srgb.Transform(p.srgb, csRGB, csRGB, 0, 0, px, out, 1));
  EXPECT_EQ(out[0], 9);
}

}  // namespace
}  // namespace tw
