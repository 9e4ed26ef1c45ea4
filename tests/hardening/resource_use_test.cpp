// Ten thousand requests leave no file descriptor open and no memory behind: the heap in use
// after the host's unloading call is what it was before the requests (ordinary build), and in
// the sanitizer build the leak checker runs when the test process ends.
#include <gtest/gtest.h>

#include <filesystem>

#include "hardening/hardening_files.h"
#include "support/loaded_plugin.h"
#include "support/process_resources.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;

size_t OpenDescriptors() {
  return OpenHandleCount();
}

size_t HeapInUse() {
  return HeapBytesInUse();
}

TEST(ResourceUse, TenThousandRequestsLeaveNothingBehind) {
  std::vector<fs::path> files = SampleFiles();
  for (const fs::path& p : CorpusFiles({"hopper.psd", "Canon.jpg", "ExifTool.tif"}))
    files.push_back(p);
  files.push_back("/nonexistent.tif");
  size_t before = 0;
  {
    TLoadedPlugin plugin;
    ASSERT_TRUE(plugin.Ok()) << plugin.Error();
    // A first round creates the process-wide state (colour tables, profiles, locale).
    for (const fs::path& file : files)
      for (int field = 0; field <= 12; ++field) plugin.GetValue(file.string(), field);
    plugin.Unloading();
    before = OpenDescriptors();
    const size_t heapBefore = HeapInUse();
    for (int i = 0; i < 10000; ++i) {
      const fs::path& file = files[static_cast<size_t>(i) % files.size()];
      plugin.GetValue(file.string(), (i / static_cast<int>(files.size())) % 13);
      if (i % 700 == 699) plugin.Unloading();  // later requests read and decode again
    }
    EXPECT_EQ(OpenDescriptors(), before);
    plugin.Unloading();
    if (!kSanitizedBuild) {  // the sanitizers keep their own heap, which mallinfo does not see
      const size_t heapAfter = HeapInUse();
      EXPECT_LT(heapAfter, heapBefore + 64 * 1024)
          << "heap in use grew from " << heapBefore << " to " << heapAfter << " bytes";
    }
  }
  EXPECT_LE(OpenDescriptors(), before) << "unloading the library leaves descriptors open";
}

}  // namespace
}  // namespace tw::test
