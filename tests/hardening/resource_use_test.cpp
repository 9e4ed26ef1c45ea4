// Ten thousand requests leave no file descriptor open (and, in the sanitizer build, no memory
// behind: the leak checker runs when the test process ends).
#include <gtest/gtest.h>

#include <filesystem>

#include "hardening/hardening_files.h"
#include "support/loaded_plugin.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;

size_t OpenDescriptors() {
  size_t n = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++n;
  }
  return n;
}

TEST(ResourceUse, TenThousandRequestsLeaveNothingBehind) {
  std::vector<fs::path> files = SampleFiles();
  for (const fs::path& p : CorpusFiles({"hopper.psd", "Canon.jpg", "ExifTool.tif"})) files.push_back(p);
  files.push_back("/nonexistent.tif");
  size_t before = 0;
  {
    TLoadedPlugin plugin;
    ASSERT_TRUE(plugin.Ok()) << plugin.Error();
    plugin.GetValue(files.front().string(), 5);  // first use creates the process-wide state
    before = OpenDescriptors();
    for (int i = 0; i < 10000; ++i) {
      const fs::path& file = files[static_cast<size_t>(i) % files.size()];
      plugin.GetValue(file.string(), (i / static_cast<int>(files.size())) % 13);
      if (i % 700 == 699) plugin.Unloading();  // later requests read and decode again
    }
    EXPECT_EQ(OpenDescriptors(), before);
  }
  EXPECT_LE(OpenDescriptors(), before) << "unloading the library leaves descriptors open";
}

}  // namespace
}  // namespace tw::test
