// The plugin driven the way a twin-panel file manager drives it: loaded lazily on a worker
// thread, one worker per panel asking every column without the delay flag, the file
// properties dialog asking with the delay flag on another thread at the same time, the
// unloading call from yet another thread once the workers are done, then dlclose. Every
// answer must equal the one a single thread gets.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "hostpattern/commander_host.h"
#include "support/temp_dir.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;

struct TPanelFile {
  std::string label;    // how failures name the file
  std::u16string name;  // what the host passes
};

using TRow = std::vector<TCell>;
using TAnswers = std::map<std::string, TRow>;

constexpr int kPanelPasses = 2;  // the host asks again when a panel is refreshed
constexpr const char* kUnicodeCopyOf = "photo-icc-r98.jpg";

fs::path SamplesDir() {
  return fs::path(TW_SOURCE_DIR) / "samples";
}

std::vector<TPanelFile> SamplePanel() {
  std::vector<TPanelFile> files;
  for (const auto& entry : fs::directory_iterator(SamplesDir())) {
    if (!entry.is_regular_file()) continue;
    files.push_back({entry.path().filename().string(), HostFileName(entry.path().string())});
  }
  return files;
}

// Real-world files of every format, one of them damaged, when the shared corpus is at hand.
std::vector<TPanelFile> CorpusFiles() {
  const fs::path corpus = fs::path(TW_SOURCE_DIR) / ".." / "shared" / "corpus";
  const char* const picks[] = {
      "exiftool/t/images/Canon.jpg",
      "exiftool/t/images/Photoshop.psd",
      "exiftool/t/images/ExifTool.tif",
      "pillow/Tests/images/hopper_merged.psd",
      "pillow/Tests/images/tiff_strip_cmyk_jpeg.tif",
      "pillow/Tests/images/g4-fillorder-test.tif",
      "pillow/Tests/images/crash-0c7e0e8e11ce787078f00b5b0ca409a167f070e0.tif",
  };
  std::vector<TPanelFile> files;
  for (const char* pick : picks) {
    const fs::path path = corpus / pick;
    if (fs::is_regular_file(path)) files.push_back({pick, HostFileName(path.string())});
  }
  return files;
}

class HostCallingPattern : public ::testing::Test {
 protected:
  void SetUp() override {
    fTempDir = MakeUniqueTempDir("tw-hostpattern");
    // A name with a character outside the Basic Multilingual Plane (a surrogate pair in
    // UTF-16) and one with an umlaut.
    const std::u8string unicodeName = u8"bild-\U0001F600-\u00e4.jpg";
    const fs::path copy = fTempDir / fs::path(unicodeName);
    fs::copy_file(SamplesDir() / kUnicodeCopyOf, copy);
    fUnicodeFile = {"unicode copy of " + std::string(kUnicodeCopyOf),
                    HostFileName(fTempDir.string() + "/") + u"bild-\U0001F600-\u00e4.jpg"};
    fLeftPanel = SamplePanel();
    fRightPanel = CorpusFiles();
    fRightPanel.push_back(fUnicodeFile);
    fRightPanel.push_back({"vanished file", HostFileName((fTempDir / "gone.jpg").string())});
  }

  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(fTempDir, ignored);
  }

  std::vector<TPanelFile> AllFiles() const {
    std::vector<TPanelFile> all = fLeftPanel;
    all.insert(all.end(), fRightPanel.begin(), fRightPanel.end());
    return all;
  }

  static TRow AskRow(const TCommanderHost& host, const TPanelFile& file, int flags) {
    TRow row;
    for (std::size_t field = 0; field < host.Fields().size(); ++field) {
      row.push_back(host.Ask(file.name, static_cast<int>(field), flags));
    }
    return row;
  }

  static TAnswers AskPanel(const TCommanderHost& host, const std::vector<TPanelFile>& files,
                           int flags) {
    TAnswers answers;
    for (const TPanelFile& file : files) answers[file.label] = AskRow(host, file, flags);
    return answers;
  }

  // Every file and field from one thread, then unloading and dlclose on that thread.
  TAnswers SingleThreadedRun() {
    TCommanderHost host(TW_PLUGIN_PATH);
    EXPECT_TRUE(host.Ok()) << host.Error();
    if (!host.Ok()) return {};
    fFieldTable = host.Fields();
    TAnswers answers = AskPanel(host, AllFiles(), 0);
    host.Unloading();
    EXPECT_TRUE(host.Close());
    EXPECT_FALSE(host.BufferOverrun());
    return answers;
  }

  fs::path fTempDir;
  TPanelFile fUnicodeFile;
  std::vector<TPanelFile> fLeftPanel;
  std::vector<TPanelFile> fRightPanel;
  std::vector<THostField> fFieldTable;  // as the single-threaded run read it
};

int FieldIndex(const std::vector<THostField>& fields, const std::string& name) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// The fields that need the picture decoded: the only ones the plugin may delay.
bool IsColorField(const THostField& field) {
  return field.name.rfind("Dominant Color", 0) == 0;
}

TEST_F(HostCallingPattern, FieldTableIsReadUpToTheFirstEnd) {
  TCommanderHost host(TW_PLUGIN_PATH);
  ASSERT_TRUE(host.Ok()) << host.Error();
  EXPECT_NE(host.DetectString().find("EXT=\"JPG\""), std::string::npos) << host.DetectString();
  ASSERT_EQ(host.Fields().size(), 13U);
  EXPECT_EQ(host.Fields()[3].name, "Width");
  EXPECT_EQ(host.Fields()[9].type, 3);
  EXPECT_EQ(host.Fields()[0].type, 6);
  host.Unloading();
  EXPECT_TRUE(host.Close());
}

TEST_F(HostCallingPattern, ConcurrentPanelsAndPropertiesDialogMatchASingleThread) {
  const TAnswers reference = SingleThreadedRun();
  ASSERT_FALSE(reference.empty());

  // Lazy load on a worker thread, as the host loads a plugin the first time a column needs it.
  std::unique_ptr<TCommanderHost> host;
  std::thread([&] { host = std::make_unique<TCommanderHost>(TW_PLUGIN_PATH); }).join();
  ASSERT_TRUE(host->Ok()) << host->Error();

  std::vector<TAnswers> leftPasses(kPanelPasses);
  std::vector<TAnswers> rightPasses(kPanelPasses);
  TAnswers properties;
  {
    std::thread leftPanel([&] {
      for (TAnswers& pass : leftPasses) pass = AskPanel(*host, fLeftPanel, 0);
    });
    std::thread rightPanel([&] {
      for (TAnswers& pass : rightPasses) pass = AskPanel(*host, fRightPanel, 0);
    });
    std::thread propertiesDialog(
        [&] { properties = AskPanel(*host, AllFiles(), TCommanderHost::kDelayIfSlow); });
    leftPanel.join();
    rightPanel.join();
    propertiesDialog.join();
  }
  std::thread([&] { host->Unloading(); }).join();
  EXPECT_FALSE(host->BufferOverrun());
  EXPECT_TRUE(host->Close());

  for (const auto* passes : {&leftPasses, &rightPasses}) {
    for (const TAnswers& pass : *passes) {
      for (const auto& [label, row] : pass) {
        EXPECT_EQ(row, reference.at(label)) << label;
      }
    }
  }

  for (const auto& [label, row] : properties) {
    const TRow& expected = reference.at(label);
    for (std::size_t field = 0; field < row.size(); ++field) {
      SCOPED_TRACE(label + ", " + fFieldTable[field].name);
      if (IsColorField(fFieldTable[field])) {
        // Delayed: answered 0 without touching the buffer; the dialog drops the field.
        EXPECT_EQ(row[field].rc, 0);
        EXPECT_TRUE(row[field].bufferUntouched);
      } else {
        EXPECT_EQ(row[field], expected[field]);
      }
    }
  }
}

TEST_F(HostCallingPattern, ReferenceAnswersAreRealValues) {
  // Guards the comparison above: a plugin that failed everything would agree with itself.
  const TAnswers reference = SingleThreadedRun();
  const int width = FieldIndex(fFieldTable, "Width");
  const int color = FieldIndex(fFieldTable, "Dominant Color");
  const int percent = FieldIndex(fFieldTable, "Dominant Color Percent");
  const int hasIcc = FieldIndex(fFieldTable, "Has ICC Profile");
  ASSERT_GE(width, 0);
  ASSERT_GE(color, 0);
  ASSERT_GE(percent, 0);
  ASSERT_GE(hasIcc, 0);
  for (const TPanelFile& file : fLeftPanel) {
    const TRow& row = reference.at(file.label);
    SCOPED_TRACE(file.label);
    EXPECT_EQ(row[width].rc, 1);
    EXPECT_EQ(row[width].shown, "96");
    EXPECT_EQ(row[color].shown.size(), 7U);
    EXPECT_EQ(row[percent].rc, 3);
    EXPECT_FALSE(row[percent].shown.empty());
    EXPECT_TRUE(row[hasIcc].shown == "True" || row[hasIcc].shown == "False");
  }
  // The copy under a non-ASCII name reads like the original.
  EXPECT_EQ(reference.at(fUnicodeFile.label), reference.at(kUnicodeCopyOf));
  EXPECT_EQ(reference.at(kUnicodeCopyOf)[hasIcc].shown, "True");
  for (const TCell& cell : reference.at("vanished file")) EXPECT_EQ(cell.rc, -3);
}

}  // namespace
}  // namespace tw::test
