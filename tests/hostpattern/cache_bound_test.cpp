// A host that never announces directory changes (no state notifications at all) must not
// make the plugin's cache grow without end: once it holds 100,000 paths, the next new path
// flushes it. Observed through the exports alone: one tiny file asked under many distinct
// spellings of its path, its content swapped behind the cache's back (same size, same time).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hostpattern/commander_host.h"
#include "support/special_files.h"
#include "support/temp_dir.h"
#include "support/tiff_builder.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kCacheLimit = 100'000;
constexpr int kWidthField = 3;

// An uncompressed 8-bit grey TIFF of width x height = 4 pixels: the byte count does not depend
// on the shape.
std::vector<uint8_t> FourPixelTiff(uint32_t width, uint32_t height) {
  TTiffIfd ifd;
  ifd.Short(256, width)
      .Short(257, height)
      .Short(258, 8)
      .Short(259, 1)
      .Short(262, 1)
      .Short(277, 1)
      .Short(278, height)
      .Strips({{10, 80, 160, 240}});
  return TTiffBuilder().Add(ifd).Build();
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// A distinct spelling of dir/name for every number: each bit adds "./" or ".//", which read
// back unambiguously and all lead to the same file.
std::string Spelling(const std::string& dir, const std::string& name, std::size_t number) {
  std::string path = dir + "/";
  for (int bit = 0; bit < 17; ++bit) path += ((number >> bit) & 1U) != 0 ? ".//" : "./";
  return path + name;
}

class CacheBound : public ::testing::Test {
 protected:
  void SetUp() override {
    fDir = MakeUniqueTempDir("tw-cachebound");
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(fDir, ignored);
  }
  fs::path fDir;
};

TEST_F(CacheBound, WithoutStateNotificationsTheCacheFlushesAtItsLimit) {
  const fs::path file = fDir / "tiny.tif";
  const std::vector<uint8_t> wide = FourPixelTiff(4, 1);
  const std::vector<uint8_t> square = FourPixelTiff(2, 2);
  ASSERT_EQ(wide.size(), square.size());
  WriteFile(file, wide);

  TCommanderHost host(TW_PLUGIN_PATH);
  ASSERT_TRUE(host.Ok()) << host.Error();
  host.Unloading();  // start from an empty cache, whatever ran before in this process
  auto widthAt = [&](std::size_t spelling) {
    return host.Ask(HostFileName(Spelling(fDir.string(), "tiny.tif", spelling)), kWidthField, 0);
  };

  ASSERT_TRUE(SetLastWriteTime(file.string(), 1'600'000'000, 0));
  ASSERT_EQ(widthAt(0).shown, "4");
  // New content under the same size and time: only a fresh read can see it.
  WriteFile(file, square);
  ASSERT_TRUE(SetLastWriteTime(file.string(), 1'600'000'000, 0));
  ASSERT_EQ(widthAt(0).shown, "4") << "the first answer is served from the cache";

  std::size_t unexpected = 0;
  for (std::size_t spelling = 1; spelling < kCacheLimit; ++spelling) {
    if (widthAt(spelling).shown != "2") ++unexpected;
  }
  EXPECT_EQ(unexpected, 0U) << "each new spelling reads the file";
  EXPECT_EQ(widthAt(0).shown, "4") << "a full cache keeps every path";

  EXPECT_EQ(widthAt(kCacheLimit).shown, "2");
  EXPECT_EQ(widthAt(0).shown, "2") << "one path more flushed the cache";

  EXPECT_FALSE(host.BufferOverrun());
  host.Unloading();
}

}  // namespace
}  // namespace tw::test
