// Every generated hostile file as a file manager sees it: the parameter fields answer what the
// header claims (or nothing where no size can be had), and every colour field answers empty,
// also when asked again (from the remembered refusal); the colour road names the check that
// refused each file.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "imageio/failure.h"
#include "platform/utf.h"
#include "plugin/image_probe.h"
#include "support/hostile_jpeg.h"
#include "support/hostile_tiff.h"
#include "support/loaded_plugin.h"
#include "support/temp_dir.h"

namespace tw::test {
namespace {

struct THostileCase {
  std::string name;
  std::vector<uint8_t> bytes;
  int width;  // 0: the file has no readable parameters
  int height;
  // Why the colour road refuses it: the check that must fire, not merely some check.
  TFailure reason = TFailure::fTooLarge;
  std::string detail = "TIFF: the strip data cannot justify the picture";
};

std::vector<THostileCase> Cases() {
  std::vector<THostileCase> cases;
  for (THostileTiff& tiff : HostileTiffs()) {
    THostileCase c{tiff.Name + ".tif", std::move(tiff.Bytes),
                   tiff.ParametersRead ? tiff.Width : 0, tiff.Height};
    if (!tiff.ParametersRead) {
      c.reason = TFailure::fDamaged;
      c.detail = "TIFF: the picture has no width or height";
    }
    cases.push_back(std::move(c));
  }
  const std::string scans = "JPEG: the scan data cannot justify the picture";
  cases.push_back({"eob-run-flood.jpg", EobRunFloodJpeg(), 65500, 7800, TFailure::fOutOfMemory,
                   "JPEG: the coefficient arrays do not fit the decode's memory budget"});
  cases.push_back({"many-sweeps.jpg", ManySweepsJpeg(), 65500, 4000, TFailure::fTooLarge, scans});
  cases.push_back({"scan-pile.jpg", ScanPileJpeg(), 1024, 768, TFailure::fTooLarge, scans});
  cases.push_back({"tiny-huge-baseline.jpg", TinyHugeBaselineJpeg(), 65500, 65500,
                   TFailure::fTooLarge, "JPEG: the file is too small for the picture's size"});
  return cases;
}

TEST(HostileFilesThroughThePlugin, ParametersAnswerAndColourFieldsAreEmpty) {
  const TLoadedPlugin plugin;
  ASSERT_TRUE(plugin.Ok()) << plugin.Error();
  const TTempDir dir("tw-hostile-plugin");
  for (const THostileCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Path(c.name);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(c.bytes.data()),
               static_cast<std::streamsize>(c.bytes.size()));
    const TFieldAnswer width = plugin.GetValue(path, 3);
    if (c.width == 0) {
      EXPECT_EQ(-3, width.rc);
    } else {
      EXPECT_EQ(1, width.rc);
      EXPECT_EQ(c.width, width.integer);
      EXPECT_EQ(c.height, plugin.GetValue(path, 4).integer);
    }
    for (int round = 0; round < 2; ++round)
      for (int field = 5; field <= 11; ++field)
        EXPECT_EQ(-3, plugin.GetValue(path, field).rc) << "field " << field;

    TFailureStatus why;
    double percent = 0;
    TRGB color{};
    EXPECT_FALSE(ReadDominantColor(Utf8ToUtf16(path), percent, color, nullptr, &why));
    EXPECT_EQ(c.reason, why.Reason()) << why.Text();
    EXPECT_EQ(c.detail, why.Detail());
  }
}

}  // namespace
}  // namespace tw::test
