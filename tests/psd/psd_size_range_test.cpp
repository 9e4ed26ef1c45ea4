// A PSD document is 1 to 30000 pixels wide and high: a header outside that range is damage,
// which makes the file unreadable, never a negative or absurd Width or Height.
#include <gtest/gtest.h>

#include <fstream>

#include "formats/psd/psd_reader.h"
#include "imageio/img_stream.h"
#include "psd/psd_builder.h"
#include "psd/psd_test_read.h"
#include "support/loaded_plugin.h"
#include "support/temp_dir.h"

namespace tw::test {
namespace {

struct TSizeCase {
  uint32_t height, width;
  bool readable;
};

constexpr TSizeCase kSizeCases[] = {
    {1, 1, true},
    {30000, 30000, true},
    {1, 30000, true},
    {0, 5, false},
    {5, 0, false},
    {30001, 5, false},
    {5, 30001, false},
    {0xFFFFFFFFu, 5, false},
    {5, 0x80000000u, false},
    {0xFFFFFFFFu, 0x80000000u, false},
};

TEST(PSDSizeRange, SizesOutsideTheFormatsRangeAreUnreadable) {
  for (const TSizeCase& c : kSizeCases) {
    // The parameters road only: a readable size is never allocated here.
    const TBytes file = TPSDBuilder(3, c.height, c.width, 8, 3).Build();
    TImgMemStream stream{TBytes(file)};
    EXPECT_EQ(TryPSDStream(stream), c.readable) << c.height << " x " << c.width;
    const TPSDReadResult read = ReadPSD(file, {.bitmap = false, .layerList = false});
    EXPECT_EQ(read.aborted, !c.readable) << c.height << " x " << c.width;
    EXPECT_GE(read.params->Width(), 0);
    EXPECT_GE(read.params->Height(), 0);
    if (c.readable) {
      EXPECT_EQ(read.params->Width(), static_cast<int>(c.width));
      EXPECT_EQ(read.params->Height(), static_cast<int>(c.height));
    }
  }
}

TEST(PSDSizeRange, ThePluginAnswersNoFieldOfAnOutOfRangeFile) {
  TLoadedPlugin plugin;
  ASSERT_TRUE(plugin.Ok()) << plugin.Error();
  TTempDir dir("psd_size_range");
  const auto write = [&](uint32_t height, uint32_t width) {
    const std::string path =
        dir.Path("picture_" + std::to_string(height) + "x" + std::to_string(width) + ".psd");
    const TBytes file = TPSDBuilder(3, height, width, 8, 3)
                            .Merged({TBytes(49, 1), TBytes(49, 2), TBytes(49, 3)}, 0)
                            .Build();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
    return path;
  };
  // The same file with a sound size answers, so the refusals below are the size's.
  EXPECT_EQ(plugin.GetValue(write(7, 7), 3).integer, 7);
  for (const auto& [height, width] : {std::pair<uint32_t, uint32_t>{0xFFFFFFFFu, 7},
                                      std::pair<uint32_t, uint32_t>{7, 0x80000000u}}) {
    const std::string path = write(height, width);
    for (int field = 0; field <= 12; ++field)
      EXPECT_EQ(plugin.GetValue(path, field).rc, -3)
          << height << " x " << width << " field " << field;
  }
}

}  // namespace
}  // namespace tw::test
