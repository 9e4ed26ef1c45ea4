// CMYK through the built-in printer profile: the profile itself, plausible colours, and the
// same colours whether pixels go one by one or a row at a time.
#include "colourspace/cmyk_profile.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "colourspace/builtin_cmyk_profile.h"
#include "colourspace/cmyk_to_rgb.h"
#include "icc/img_icc.h"
#include "rgb_printer.h"
#include "settings_guard.h"

namespace tw {
namespace {

uint32_t Pack(uint8_t c, uint8_t m, uint8_t y, uint8_t k) {
  return uint32_t{c} | uint32_t{m} << 8 | uint32_t{y} << 16 | uint32_t{k} << 24;
}

TEST(CMYKProfile, BuiltinProfileIsAVersion22PrinterProfile) {
  ASSERT_TRUE(InitCMYKProfile());
  const TImgICC& cmyk = SharedCMYKProfile();
  EXPECT_TRUE(cmyk.IsValid());
  EXPECT_EQ(cmyk.Description(), "Fogra27L CMYK Coated Press");
  EXPECT_EQ(cmyk.InputColorSpace(), "CMYK");
  EXPECT_EQ(cmyk.OutputColorSpace(), "Lab ");
  EXPECT_EQ(static_cast<size_t>(cmyk.RawLength()), kBuiltinCmykProfileZRawSize);
  const uint8_t* raw = cmyk.Raw();
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(raw[8], 0x02);
  EXPECT_EQ(raw[9], 0x20);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw) + 12, 4), "prtr");
  EXPECT_LT(kBuiltinCmykProfileZSize, kBuiltinCmykProfileZRawSize) << "kept compressed";
  // Both transforms exist from the start and are reused.
  EXPECT_TRUE(SharedCMYKProfile().IsTransforming());
  EXPECT_TRUE(SharedSRGBProfile().IsTransforming());
  EXPECT_TRUE(InitCMYKProfile());
}

TEST(CMYKProfile, AFailedStateStaysFailed) {
  // Damaged compressed data: no profile, so no transform, and the outcome is kept.
  std::vector<unsigned char> damaged(kBuiltinCmykProfileZ,
                                     kBuiltinCmykProfileZ + kBuiltinCmykProfileZSize);
  damaged[damaged.size() / 2] ^= 0xFF;
  TCMYKTransformState state;
  EXPECT_FALSE(state.Init(damaged, kBuiltinCmykProfileZRawSize));
  EXPECT_FALSE(state.CMYK().IsTransforming());
  const std::span<const unsigned char> good(kBuiltinCmykProfileZ, kBuiltinCmykProfileZSize);
  EXPECT_FALSE(state.Init(good, kBuiltinCmykProfileZRawSize)) << "failure is remembered";

  // Bytes that inflate but are no profile.
  const std::vector<unsigned char> zeros(300);
  std::vector<unsigned char> packed(compressBound(300));
  uLongf packedSize = packed.size();
  ASSERT_EQ(compress(packed.data(), &packedSize, zeros.data(), zeros.size()), Z_OK);
  packed.resize(packedSize);
  TCMYKTransformState notAProfile;
  EXPECT_FALSE(notAProfile.Init(packed, zeros.size()));

  TCMYKTransformState fresh;
  EXPECT_TRUE(fresh.Init(good, kBuiltinCmykProfileZRawSize));
  EXPECT_TRUE(fresh.CMYK().IsTransforming());
}

TEST(CMYKProfile, PatchesLandNearTheirHues) {
  test::TSettingsGuard guard;
  ImgGlobalSettings().UseCMYKProfile = true;
  const TRGB paper = CMYKToRGB(Pack(255, 255, 255, 255));
  const TRGB cyan = CMYKToRGB(Pack(0, 255, 255, 255));
  const TRGB magenta = CMYKToRGB(Pack(255, 0, 255, 255));
  const TRGB yellow = CMYKToRGB(Pack(255, 255, 0, 255));
  const TRGB black = CMYKToRGB(Pack(255, 255, 255, 0));
  const TRGB red = CMYKToRGB(Pack(255, 0, 0, 255));
  const auto show = [](const char* name, TRGB c) {
    return ::testing::Message() << name << ": " << ::testing::PrintToString(c);
  };
  EXPECT_GE(std::min({paper.r, paper.g, paper.b}), 235) << show("paper", paper);
  EXPECT_TRUE(cyan.r < 60 && cyan.g > 120 && cyan.b > 180) << show("cyan", cyan);
  EXPECT_TRUE(magenta.g < 60 && magenta.r > 180 && magenta.b > 100) << show("magenta", magenta);
  EXPECT_TRUE(yellow.b < 60 && yellow.r > 220 && yellow.g > 200) << show("yellow", yellow);
  EXPECT_TRUE(black.r < 70 && black.g < 70 && black.b < 70) << show("black", black);
  EXPECT_LE(std::abs(black.r - black.b), 20) << show("black", black);
  EXPECT_TRUE(red.r > 180 && red.g < 70 && red.b < 80) << show("red", red);
  // Not the formula: that would give pure cyan (0, 255, 255).
  EXPECT_NE(cyan, (TRGB{255, 255, 0}));
}

TEST(CMYKProfile, RowAndPixelTranslationsGiveTheSameColours) {
  test::TSettingsGuard guard;
  ImgGlobalSettings().UseCMYKProfile = true;
  // A spread of stored values over all four channels.
  std::vector<uint8_t> row;
  for (int i = 0; i < 600; ++i) {
    row.push_back(static_cast<uint8_t>(i * 37));
    row.push_back(static_cast<uint8_t>(i * 101 + 13));
    row.push_back(static_cast<uint8_t>(255 - i * 7));
    row.push_back(static_cast<uint8_t>(i * 53 + 200));
  }
  const int count = static_cast<int>(row.size() / 4);
  std::vector<uint8_t> bgr(static_cast<size_t>(count) * 3);
  CMYKRowToBGR(row.data(), bgr.data(), count);
  for (int i = 0; i < count; ++i) {
    const uint8_t* p = &row[static_cast<size_t>(i) * 4];
    const TRGB one = CMYKToRGB(Pack(p[0], p[1], p[2], p[3]));
    ASSERT_EQ(one, (TRGB{bgr[i * 3], bgr[i * 3 + 1], bgr[i * 3 + 2]})) << "pixel " << i;
  }
}

TEST(CMYKProfile, SwitchingTheProfileOffUsesTheFormula) {
  test::TSettingsGuard guard;
  ImgGlobalSettings().UseCMYKProfile = false;
  EXPECT_EQ(CMYKToRGB(Pack(0, 255, 255, 255)), (TRGB{255, 255, 0}));
  ImgGlobalSettings().UseCMYKProfile = true;
  EXPECT_NE(CMYKToRGB(Pack(0, 255, 255, 255)), (TRGB{255, 255, 0}));
}

}  // namespace
}  // namespace tw
