// The sample pictures through the loaded plugin: answers never depend on whether they come
// from a fresh read or from the cache, nor on the order in which the fields are asked.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/utf.h"
#include "support/plugin_library.h"

namespace {

using tw::test::TPluginLibrary;

// Fields 0 to 12; index 13 lies outside the plugin's table.
constexpr int kFieldCount = 13;
constexpr int kHostMaxLen = 2049;

TPluginLibrary& Plugin() {
  static TPluginLibrary plugin;
  return plugin;
}

struct TAnswer {
  int rc = 0;
  // Sixteen bytes beyond the length given to the plugin. They catch any write past maxlen, which
  // the loop in the test checks byte by byte.
  std::array<uint8_t, kHostMaxLen + 16> bytes{};
  friend bool operator==(const TAnswer&, const TAnswer&) = default;
};

TAnswer Ask(const std::u16string& path, int field) {
  TAnswer answer;
  // Filled before every call, so that bytes the plugin leaves alone compare equal between two
  // answers, since operator== compares the whole array.
  answer.bytes.fill(0xA5);
  answer.rc = Plugin().GetValueW(path.c_str(), field, 0, answer.bytes.data(), kHostMaxLen, 0);
  return answer;
}

std::vector<TAnswer> AskAll(const std::u16string& path, bool reverse) {
  std::vector<TAnswer> answers(kFieldCount);
  for (int i = 0; i < kFieldCount; ++i) {
    // In reverse, the colour fields are asked before the parameter fields. Answers are stored by
    // field index either way, so the two vectors compare element by element.
    const int field = reverse ? kFieldCount - 1 - i : i;
    answers[static_cast<std::size_t>(field)] = Ask(path, field);
  }
  return answers;
}

std::vector<std::filesystem::path> Samples() {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  // The error_code keeps a missing samples directory from throwing; it yields an empty list and
  // the test skips.
  for (const auto& entry : std::filesystem::directory_iterator(TW_SOURCE_DIR "/samples", ec)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  return files;
}

TEST(SampleAnswers, CachedAnswersEqualFreshOnesInAnyOrder) {
  const std::vector<std::filesystem::path> samples = Samples();
  if (samples.empty()) GTEST_SKIP() << "no samples";
  // The rc expected for each field in order; each field may also answer -3.
  constexpr std::array<int, kFieldCount> kTypes = {6, 11, 11, 1, 1, 11, 11, 11, 11, 3, 11, 11, 11};
  for (const auto& sample : samples) {
    const std::u16string path = tw::Utf8ToUtf16(sample.string());
    // Empties the cache, so the first AskAll reads the file and the second is served from the
    // entries it created.
    Plugin().PluginUnloading();
    const std::vector<TAnswer> fresh = AskAll(path, false);
    const std::vector<TAnswer> cached = AskAll(path, false);
    Plugin().PluginUnloading();
    const std::vector<TAnswer> colourFirst = AskAll(path, true);
    for (int field = 0; field < kFieldCount; ++field) {
      const auto f = static_cast<std::size_t>(field);
      EXPECT_TRUE(fresh[f].rc == kTypes[f] || fresh[f].rc == -3) << sample << " field " << field;
      EXPECT_TRUE(fresh[f] == cached[f]) << sample << " field " << field;
      EXPECT_TRUE(fresh[f] == colourFirst[f]) << sample << " field " << field;
      for (std::size_t i = kHostMaxLen; i < fresh[f].bytes.size(); ++i) {
        ASSERT_EQ(0xA5, fresh[f].bytes[i]) << sample << " field " << field;
      }
    }
    // Field 3 with rc 1 holds the width as an int32 at the start of the buffer.
    if (fresh[3].rc == 1) {
      int32_t width = 0;
      std::memcpy(&width, fresh[3].bytes.data(), sizeof width);
      EXPECT_GT(width, 0) << sample;
    }
  }
}

}  // namespace
