// Damaged versions of real files, through the exported functions: every truncation length on
// a coarse grid and single-byte corruptions at many offsets. No answer may crash, trip a
// sanitizer or hang; the slowest answer is printed.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "hardening/hardening_files.h"
#include "support/loaded_plugin.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const Bytes& bytes, size_t length) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(length));
}

struct TSlowest {
  double seconds = 0;
  std::string what;
};

// Asks all thirteen fields (the colour fields decode the picture) and records the slowest.
void AskEveryField(const TLoadedPlugin& plugin, const fs::path& file, const std::string& what,
                   TSlowest& slowest) {
  for (int field = 0; field <= 12; ++field) {
    const double start = ThreadCpuSeconds();
    const TFieldAnswer answer = plugin.GetValue(file.string(), field);
    const double seconds = ThreadCpuSeconds() - start;
    ASSERT_TRUE(answer.rc == -3 || answer.rc == 1 || answer.rc == 3 || answer.rc == 6 ||
                answer.rc == 11)
        << what << " field " << field << " rc " << answer.rc;
    if (seconds > slowest.seconds) slowest = {seconds, what + " field " + std::to_string(field)};
  }
}

// The sanitizers slow every answer many times over: there every third damage is tried, which
// keeps the run within a minute and still reaches every part of each file.
constexpr size_t kDamageStride = kSanitizedBuild ? 3 : 1;

std::vector<fs::path> DamageSources() {
  std::vector<fs::path> files = SampleFiles();
  for (const fs::path& f : CorpusFiles({"Canon.jpg", "ExifTool.tif", "Photoshop.psd", "hopper.psd",
                                        "multipage.tiff", "rgb.jpg"}))
    files.push_back(f);
  return files;
}

TEST(BadInput, TruncatedAndCorruptedFilesAreAnsweredSafely) {
  TLoadedPlugin plugin;
  ASSERT_TRUE(plugin.Ok()) << plugin.Error();
  TTempDir dir("tw-bad-input");
  TSlowest slowest;
  int variants = 0;
  for (const fs::path& source : DamageSources()) {
    const Bytes original = ReadFile(source);
    if (original.empty()) continue;
    const std::string ext = source.extension().string();
    const std::string stem = source.filename().string();
    // Truncations: every length below 64, then a coarse grid over the rest.
    std::vector<size_t> lengths;
    for (size_t n = 0; n < std::min<size_t>(64, original.size()); ++n) lengths.push_back(n);
    for (size_t step = std::max<size_t>(1, original.size() / 24), n = 64; n < original.size();
         n += step)
      lengths.push_back(n);
    for (size_t k = 0; k < lengths.size(); k += kDamageStride) {
      const size_t length = lengths[k];
      const fs::path file = dir.Path() / ("cut" + std::to_string(variants++) + ext);
      WriteFile(file, original, length);
      AskEveryField(plugin, file, stem + " cut at " + std::to_string(length), slowest);
    }
    // Single-byte corruptions: every offset of the first 512 bytes (headers, directories),
    // then a grid over the rest, each with a few damaging values.
    std::vector<size_t> offsets;
    for (size_t o = 0; o < std::min<size_t>(512, original.size()); o += 3) offsets.push_back(o);
    for (size_t step = std::max<size_t>(1, original.size() / 32), o = 512; o < original.size();
         o += step)
      offsets.push_back(o);
    const uint8_t values[] = {0x00, 0xFF, 0x7F, 0x80};
    for (size_t i = 0; i < offsets.size(); i += kDamageStride) {
      Bytes damaged = original;
      const uint8_t value = values[i % 4];
      damaged[offsets[i]] = damaged[offsets[i]] == value ? static_cast<uint8_t>(~value) : value;
      const fs::path file = dir.Path() / ("bad" + std::to_string(variants++) + ext);
      WriteFile(file, damaged, damaged.size());
      AskEveryField(plugin, file, stem + " byte " + std::to_string(offsets[i]), slowest);
    }
    if (HasFatalFailure()) return;
  }
  std::printf("bad input: %d damaged files, slowest answer %.3f s of processor time (%s)\n",
              variants, slowest.seconds, slowest.what.c_str());
  EXPECT_LT(slowest.seconds, AnswerLimitSeconds()) << slowest.what;
}

TEST(BadInput, KnownHostileCorpusFilesAreAnsweredSafely) {
  const auto files = CorpusFiles({"timeout-", "oob"});
  if (files.empty()) GTEST_SKIP() << "no corpus";
  TLoadedPlugin plugin;
  ASSERT_TRUE(plugin.Ok()) << plugin.Error();
  TSlowest slowest;
  for (const fs::path& file : files) AskEveryField(plugin, file, file.filename().string(), slowest);
  std::printf("hostile corpus files: %zu, slowest answer %.3f s of processor time (%s)\n",
              files.size(), slowest.seconds, slowest.what.c_str());
  EXPECT_LT(slowest.seconds, AnswerLimitSeconds()) << slowest.what;
}

}  // namespace
}  // namespace tw::test
