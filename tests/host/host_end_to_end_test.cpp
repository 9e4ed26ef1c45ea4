// The host against the real readers: every committed JPEG sample shows the same values the
// plugin gives when asked directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "host/host_runner.h"
#include "support/loaded_plugin.h"
#include "support/mini_json.h"

namespace tw::test {
namespace {

// Field indices run from 0 to kFieldCount - 1 in the plugin's table; the width field is asked
// first to learn whether JPEG reading works at all.
constexpr int kFieldCount = 13;
constexpr int kWidthField = 3;

// Collects the .jpg files directly inside the source tree's samples directory and sorts them so
// the order is stable; if the directory is missing, ec takes the error and the list stays empty
// instead of the call throwing.
std::vector<std::string> SampleJpegs() {
  std::vector<std::string> files;
  const std::filesystem::path samples = std::filesystem::path(TW_SOURCE_DIR) / "samples";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(samples, ec))
    if (entry.path().extension() == ".jpg") files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

// Maps the plugin's result code to the JSON kind the host must show: -3 to null, 1 and 3 to a
// number, 6 to a bool that is true for any non-zero integer, and 11 to a string; any other code
// fails the test.
void ExpectSameAsPlugin(const TJson& shown, const TFieldAnswer& direct, const std::string& what) {
  switch (direct.rc) {
    case -3:
      EXPECT_EQ(shown.kind, TJson::Kind::Null) << what;
      break;
    case 1:
      ASSERT_EQ(shown.kind, TJson::Kind::Number) << what;
      EXPECT_EQ(shown.number, static_cast<double>(direct.integer)) << what;
      break;
    case 6:
      ASSERT_EQ(shown.kind, TJson::Kind::Bool) << what;
      EXPECT_EQ(shown.boolean, direct.integer != 0) << what;
      break;
    case 3:
      ASSERT_EQ(shown.kind, TJson::Kind::Number) << what;
      EXPECT_EQ(shown.number, direct.number) << what;
      break;
    case 11:
      ASSERT_EQ(shown.kind, TJson::Kind::String) << what;
      EXPECT_EQ(shown.string, direct.text) << what;
      break;
    default:
      ADD_FAILURE() << what << ": unexpected result code " << direct.rc;
  }
}

TEST(HostEndToEnd, ShowsWhatThePluginAnswersForTheSamplePictures) {
  const std::vector<std::string> samples = SampleJpegs();
  if (samples.empty()) GTEST_SKIP() << "no JPEG samples committed";
  const TLoadedPlugin plugin(PluginPath());
  ASSERT_TRUE(plugin.Ok()) << plugin.Error();
  // A -3 answer for the first sample's width means JPEG decoding is not available, so the
  // comparison is skipped instead of failed.
  if (plugin.GetValue(samples[0], kWidthField).rc == -3)
    GTEST_SKIP() << "the plugin does not read JPEG files yet";

  // --delay and two threads make the comparison cover the host's concurrent path; one JSON line is
  // still expected per file, in argument order.
  std::vector<std::string> args{"--plugin", PluginPath(), "--json", "--delay", "--threads", "2"};
  args.insert(args.end(), samples.begin(), samples.end());
  const THostRun run = RunHost(args);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = run.OutLines();
  ASSERT_EQ(lines.size(), samples.size());

  for (size_t i = 0; i < samples.size(); ++i) {
    const TJson shown = ParseJson(lines[i]);
    EXPECT_EQ(shown["file"].string, samples[i]);
    for (int field = 0; field < kFieldCount; ++field) {
      // Zero-filled buffers, with their size passed in, receive the field's name, which is also
      // the key the host uses in each JSON object.
      char name[256] = {};
      char units[256] = {};
      ASSERT_NE(plugin.GetSupportedField(field, name, units, sizeof name), 0);
      ASSERT_TRUE(shown.Has(name)) << name;
      const TFieldAnswer direct = plugin.GetValue(samples[i], field);
      ExpectSameAsPlugin(shown[name], direct, samples[i] + " / " + name);
      if (direct.rc == 3) {
        // A code 3 answer carries both a double and a text form, so the host adds a second key
        // made of the field name and " (text)".
        const std::string textKey = std::string(name) + " (text)";
        ASSERT_TRUE(shown.Has(textKey));
        // The plugin pads the number on the left; the host shows it without the padding.
        const std::string text = direct.text.substr(direct.text.find_first_not_of(' '));
        EXPECT_EQ(shown[textKey].string, text);
      }
    }
  }
}

}  // namespace
}  // namespace tw::test
