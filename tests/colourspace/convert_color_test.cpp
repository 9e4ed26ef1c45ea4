// The default row converter: every input form to blue-green-red rows, blue-green-red to
// gray, the pairs it leaves alone, and the colour-managed path.
#include "colourspace/convert_color.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "icc/img_icc.h"
#include "imageio/global_settings.h"
#include "imageio/params.h"
#include "settings_guard.h"

namespace tw {
namespace {

using TBytes = std::vector<uint8_t>;

TBytes Convert(const TBytes& in, TImgColorSpace from, TImgColorSpace to, int width, size_t outSize,
               TIOParamsVals* params = nullptr) {
  TBytes out(outSize, 0xAB);
  DefConvertColor(in.data(), from, out.data(), to, width, params);
  return out;
}

TEST(DefConvertColor, EveryInputFormToBGR) {
  test::TSettingsGuard guard;
  ImgGlobalSettings().UseCMYKProfile = false;
  struct TCase {
    const char* name;
    TImgColorSpace form;
    TBytes in;
    TBytes bgr;  // two pixels
  };
  const TCase cases[] = {
      {"rgb", csRGB, {1, 2, 3, 4, 5, 6}, {3, 2, 1, 6, 5, 4}},
      {"bgr", csBGR, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
      {"cmyk", csCMYK, {255, 255, 255, 255, 200, 100, 50, 128}, {255, 255, 255, 25, 50, 100}},
      {"lab", csCIELab, {255, 0, 0, 128, 0, 0}, {255, 255, 255, 119, 119, 119}},
      // words 0x12FF, 0x3400, 0x56AB (little-endian): the high bytes
      {"rgb48",
       csRGB48,
       {0xFF, 0x12, 0x00, 0x34, 0xAB, 0x56, 0, 0, 0, 0x80, 0xFF, 0xFF},
       {0x56, 0x34, 0x12, 0xFF, 0x80, 0x00}},
      {"rgb48 swapped",
       csRGB48_SE,
       {0x12, 0xFF, 0x34, 0x00, 0x56, 0xAB, 0, 0, 0x80, 0, 0xFF, 0xFF},
       {0x56, 0x34, 0x12, 0xFF, 0x80, 0x00}},
      {"ycbcr", csYCBCR, {255, 128, 128, 100, 128, 130}, {255, 255, 255, 100, 98, 102}},
      {"gray", csGray8, {0x40, 0xC0}, {0x40, 0x40, 0x40, 0xC0, 0xC0, 0xC0}},
  };
  for (const TCase& c : cases) EXPECT_EQ(Convert(c.in, c.form, csBGR, 2, 6), c.bgr) << c.name;
}

TEST(DefConvertColor, RowsConvertInPlace) {
  // Readers may hand the same buffer as input and output when the output is no wider.
  test::TSettingsGuard guard;
  for (const bool profile : {false, true}) {
    ImgGlobalSettings().UseCMYKProfile = profile;
    for (const TImgColorSpace form :
         {csRGB, csBGR, csCMYK, csCIELab, csRGB48, csRGB48_SE, csYCBCR}) {
      TBytes row;
      for (int i = 0; i < 24; ++i) row.push_back(static_cast<uint8_t>(i * 41 + 7));
      const TBytes separate = Convert(row, form, csBGR, 4, 12);
      DefConvertColor(row.data(), form, row.data(), csBGR, 4, nullptr);
      EXPECT_EQ(TBytes(row.begin(), row.begin() + 12), separate) << "form " << form;
    }
  }
}

TEST(DefConvertColor, BGRToGrayUsesTheWeights) {
  // (r 21 + g 71 + b 8) div 100
  const TBytes in = {0, 0, 255, 0, 255, 0, 255, 0, 0, 10, 20, 30};
  EXPECT_EQ(Convert(in, csBGR, csGray8, 4, 4), (TBytes{53, 181, 20, 21}));
}

TEST(DefConvertColor, OtherPairsLeaveTheOutputAlone) {
  const TBytes in(24, 0x10);
  const TBytes untouched(12, 0xAB);
  EXPECT_EQ(Convert(in, csCMYK6, csBGR, 2, 12), untouched);
  EXPECT_EQ(Convert(in, csRGB, csGray8, 2, 12), untouched);
  EXPECT_EQ(Convert(in, csBGR, csCMYK, 2, 12), untouched);
  EXPECT_EQ(Convert(in, csBGR, csCIELab, 2, 12), untouched);
  EXPECT_EQ(Convert(in, csBGR, csBGR, 0, 12), untouched) << "zero width";
}

TEST(DefConvertColor, ColourManagementUsesTheRecordsProfiles) {
  test::TSettingsGuard guard;
  TIOParamsVals params;
  params.InputICCProfile().Assign_AdobeRGB1998();
  params.OutputICCProfile().Assign_sRGBProfile();
  const TBytes green = {0, 255, 0};  // Adobe RGB green lies outside sRGB: red clips to 0
  const TBytes mid = {0, 128, 0};

  ImgGlobalSettings().EnableCMS = false;
  EXPECT_EQ(Convert(mid, csRGB, csBGR, 1, 3, &params), (TBytes{0, 128, 0}));

  ImgGlobalSettings().EnableCMS = true;
  const TBytes managed = Convert(mid, csRGB, csBGR, 1, 3, &params);
  EXPECT_GT(managed[1], 128) << "Adobe RGB mid green is a lighter sRGB green";
  EXPECT_EQ(Convert(green, csRGB, csBGR, 1, 3, &params)[1], 255);

  // Once the profile counts as applied, rows pass unmanaged.
  params.InputICCProfile().FreeTransform();
  ASSERT_TRUE(params.InputICCProfile().IsApplied());
  EXPECT_EQ(Convert(mid, csRGB, csBGR, 1, 3, &params), (TBytes{0, 128, 0}));
}

TEST(DefConvertColor, DefaultProfileStandsInForAnInvalidInputProfile) {
  test::TSettingsGuard guard;
  ImgGlobalSettings().EnableCMS = true;
  TIOParamsVals params;
  const uint8_t junk[200] = {};
  params.InputICCProfile().LoadFromBuffer(junk, sizeof junk);
  params.OutputICCProfile().Assign_sRGBProfile();
  const TBytes mid = {0, 128, 0};
  EXPECT_EQ(Convert(mid, csRGB, csBGR, 1, 3, &params), (TBytes{0, 128, 0}));
  params.DefaultICCProfile().Assign_AdobeRGB1998();
  EXPECT_GT(Convert(mid, csRGB, csBGR, 1, 3, &params)[1], 128);
  // A form that does not fit the profile is converted plainly.
  const TBytes gray = {0x40};
  EXPECT_EQ(Convert(gray, csGray8, csBGR, 1, 3, &params), (TBytes{0x40, 0x40, 0x40}));
}

}  // namespace
}  // namespace tw
