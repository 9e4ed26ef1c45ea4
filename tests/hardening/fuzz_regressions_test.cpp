// Replays every input a fuzz target once failed on (fuzz/regressions/<target>/): through the
// reader roads the target runs, and for whole files also through the exported functions.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

#include "fuzz/reader_roads.h"
#include "hardening/hardening_files.h"
#include "support/loaded_plugin.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using TRoad = void (*)(std::span<const uint8_t>);

// Pairs a fuzz target's reader road with the extension its inputs need when copied as whole files
// for the plugin to read.
struct TTarget {
  TRoad road;
  const char* extension;  // empty: the input is not a whole file
};

// Keyed by the directory name under fuzz/regressions. The map is built on the first call and
// shared by both tests.
const std::map<std::string, TTarget>& Targets() {
  static const std::map<std::string, TTarget> targets = {{"fuzz_jpeg", {fuzz::JpegRoads, ".jpg"}},
                                                         {"fuzz_tiff", {fuzz::TiffRoads, ".tif"}},
                                                         {"fuzz_psd", {fuzz::PsdRoads, ".psd"}},
                                                         {"fuzz_icc", {fuzz::IccRoad, ""}},
                                                         {"fuzz_exif", {fuzz::ExifRoad, ""}}};
  return targets;
}

Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Collects (target directory, file) pairs exactly one level deep: files lying directly in the root
// and deeper subdirectories are ignored. Sorting the pairs fixes the replay order, and a missing
// root gives an empty list.
std::vector<std::pair<std::string, fs::path>> RegressionInputs() {
  std::vector<std::pair<std::string, fs::path>> inputs;
  const fs::path root = fs::path(TW_SOURCE_DIR) / "fuzz" / "regressions";
  if (!fs::is_directory(root)) return inputs;
  for (const auto& dir : fs::directory_iterator(root)) {
    if (!dir.is_directory()) continue;
    for (const auto& file : fs::directory_iterator(dir.path()))
      if (file.is_regular_file()) inputs.emplace_back(dir.path().filename().string(), file.path());
  }
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

TEST(FuzzRegressions, EveryKeptInputIsReadSafely) {
  const auto inputs = RegressionInputs();
  // An empty list fails the test, so a missing directory cannot pass unnoticed.
  ASSERT_FALSE(inputs.empty()) << "fuzz/regressions holds no inputs";
  for (const auto& [target, path] : inputs) {
    SCOPED_TRACE(target + "/" + path.filename().string());
    const auto found = Targets().find(target);
    // A directory with no entry in Targets fails the test instead of being skipped, so every new
    // target needs a road here.
    ASSERT_NE(found, Targets().end()) << "no road for this target";
    const Bytes bytes = ReadFile(path);
    fuzz::RunRoad(found->second.road, bytes);
  }
}

TEST(FuzzRegressions, EveryKeptFileIsAnsweredSafelyByThePlugin) {
  TLoadedPlugin plugin;
  ASSERT_TRUE(plugin.Ok()) << plugin.Error();
  TTempDir dir("tw-fuzz-regressions");
  int n = 0;
  for (const auto& [target, path] : RegressionInputs()) {
    const auto found = Targets().find(target);
    // Inputs that are not whole files, and directories without a target, are skipped here, unlike
    // in the first test.
    if (found == Targets().end() || *found->second.extension == '\0') continue;
    // The counter gives each copy a distinct name, and the target's extension is appended to it.
    const fs::path file = dir.Path() / ("input" + std::to_string(n++) + found->second.extension);
    fs::copy_file(path, file);
    // Fields 0 to 12 are asked, as in the bad input test, and only the same five result codes are
    // accepted.
    for (int field = 0; field <= 12; ++field) {
      const double start = ThreadCpuSeconds();
      const TFieldAnswer answer = plugin.GetValue(file.string(), field);
      const double seconds = ThreadCpuSeconds() - start;
      EXPECT_TRUE(answer.rc == -3 || answer.rc == 1 || answer.rc == 3 || answer.rc == 6 ||
                  answer.rc == 11)
          << target << "/" << path.filename() << " field " << field << " rc " << answer.rc;
      // EXPECT rather than ASSERT lets the loop carry on, so every slow or wrongly answered input
      // is reported in one run.
      EXPECT_LT(seconds, AnswerLimitSeconds())
          << target << "/" << path.filename() << " field " << field;
    }
  }
}

}  // namespace
}  // namespace tw::test
