// The PSD files of the shared real-world corpus: size, embedded profile and dominant colour
// as independent tools report them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "colour/image_proc.h"
#include "icc/img_icc.h"
#include "psd/psd_test_read.h"
#include "support/mini_json.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;

// TW_SOURCE_DIR comes from the build, and the corpus lies in shared/corpus beside that directory's
// parent.
fs::path CorpusDir() {
  return fs::path(TW_SOURCE_DIR) / ".." / "shared" / "corpus";
}

// A missing or unreadable file yields an empty vector, which the test asserts against.
TBytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Uppercase #RRGGBB needs seven characters plus the terminator.
std::string HexColor(TRGB color) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", color.r, color.g, color.b);
  return text;
}

// Each expected.jsonl line is one JSON object. "expect" is read by position: 0 is the profile
// flag, 1 the profile description, 3 the width, 4 the height, 5 the dominant colour and 9 its
// share.
TEST(PSDCorpus, SizeProfileAndDominantColorMatchIndependentTools) {
  std::ifstream lines(CorpusDir() / "expected.jsonl");
  if (!lines) GTEST_SKIP() << "no corpus";
  int files = 0;
  std::string line;
  while (std::getline(lines, line)) {
    const TJson entry = ParseJson(line);
    const std::string name = entry["file"].string;
    if (!name.ends_with(".psd")) continue;
    ++files;
    const TJson& expect = entry["expect"];
    const TBytes file = ReadFile(CorpusDir() / name);
    ASSERT_FALSE(file.empty()) << name;

    // The parameters-only read checks size and profile before any pixels are decoded.
    TPSDReadResult params = ReadPSD(file, {.bitmap = false, .layerList = false});
    ASSERT_FALSE(params.aborted) << name;
    EXPECT_EQ(params.params->Width(), static_cast<int>(expect[3]["value"].number)) << name;
    EXPECT_EQ(params.params->Height(), static_cast<int>(expect[4]["value"].number)) << name;
    const bool haveICC =
        params.params->HasInputICCProfileObject() && params.params->InputICCProfile().IsValid();
    EXPECT_EQ(haveICC, expect[0]["value"].number != 0) << name;
    if (haveICC) {
      EXPECT_EQ(params.params->InputICCProfile().Description(), expect[1]["value"].string) << name;
    }

    // Entries marked "skip" at position 5 still count toward the file total.
    if (expect[5].Has("skip")) continue;
    TPSDReadResult full = ReadPSD(file, {.location = locTBitmap});
    const std::string expectedColor = expect[5]["value"].string;
    TImgBitmap& bitmap = *full.bitmap;
    // An empty bitmap must match an empty expected colour.
    if (bitmap.IsEmpty()) {
      EXPECT_EQ(expectedColor, "") << name;
      continue;
    }
    TRGB color;
    const double percent = TImageProc(&bitmap).GetDominantColor(color);
    EXPECT_EQ(HexColor(color), expectedColor) << name;
    EXPECT_NEAR(percent, expect[9]["value"][0].number, 1e-9) << name;
  }
  // More than ten PSD entries must have been checked.
  EXPECT_GT(files, 10);
}

}  // namespace
}  // namespace tw::test
