// The persistent field cache across processes, through the host: a second process answers
// from the database without reading the file, a changed file is read again, two processes
// writing at once lose nothing, and the host's cache commands show and forget rows.
#include <gtest/gtest.h>

#include <optional>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host/host_runner.h"
#include "support/environment.h"
#include "support/special_files.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;

// Sets the cache variables for the host processes this test starts, and restores them.
class TCacheEnvironment {
 public:
  explicit TCacheEnvironment(const fs::path& dir)
      : fCache(Environment("TINTWELL_CACHE")), fDir(Environment("TINTWELL_CACHE_DIR")) {
    SetEnvironment("TINTWELL_CACHE", std::nullopt);
    SetEnvironment("TINTWELL_CACHE_DIR", dir.string());
  }
  ~TCacheEnvironment() {
    SetEnvironment("TINTWELL_CACHE", fCache);
    SetEnvironment("TINTWELL_CACHE_DIR", fDir);
  }
  TCacheEnvironment(const TCacheEnvironment&) = delete;
  TCacheEnvironment& operator=(const TCacheEnvironment&) = delete;

 private:
  const std::optional<std::string> fCache;
  const std::optional<std::string> fDir;
};

fs::path Sample(const std::string& name) {
  return fs::path(TW_SOURCE_DIR) / "samples" / name;
}

// Every picture's last-write time, set exactly (the standard library's setter drops the
// fraction of a second on some systems).
constexpr int64_t kSeconds = 1'600'000'000;
constexpr long kNanoseconds = 123'456'700;

void Stamp(const fs::path& file, long nanoseconds = kNanoseconds) {
  ASSERT_TRUE(SetLastWriteTime(file.string(), kSeconds, nanoseconds)) << file;
}

// Overwrites the file with as many bytes of nonsense and gives it back its time: only a
// reader that trusts a cache still sees the picture.
void Spoil(const fs::path& file) {
  const auto size = fs::file_size(file);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(size, 'x');
  Stamp(file);
}

THostRun Fields(const std::vector<std::string>& paths) {
  std::vector<std::string> args = {"--plugin", PluginPath(), "--tsv"};
  args.insert(args.end(), paths.begin(), paths.end());
  return RunHost(args);
}

THostRun Command(const std::vector<std::string>& args) {
  return RunHost(args);
}

TEST(PersistentCacheHost, ASecondProcessAnswersWithoutReadingTheFile) {
  TScratchDir scratch;
  const TCacheEnvironment environment(scratch.Path() / "cache");
  const fs::path pictures = scratch.Path() / "pictures";
  fs::create_directories(pictures);
  for (const char* name : {"photo-icc-r98.jpg", "rgb-lzw-predictor.tif", "scene.psd"}) {
    fs::copy_file(Sample(name), pictures / name);
    Stamp(pictures / name);
  }

  const THostRun first = Fields({pictures.string()});
  ASSERT_EQ(0, first.status) << first.err;
  ASSERT_NE(first.out.find("#"), std::string::npos) << "colours were computed";

  for (const auto& entry : fs::directory_iterator(pictures)) Spoil(entry.path());
  const THostRun second = Fields({pictures.string()});
  EXPECT_EQ(first.out, second.out) << "answered from the database";

  // A new time or size makes the file be read again: now it is nonsense.
  const fs::path photo = pictures / "photo-icc-r98.jpg";
  Stamp(photo, kNanoseconds + 1000);
  const fs::path psd = pictures / "scene.psd";
  fs::resize_file(psd, fs::file_size(psd) + 1);
  Stamp(psd);
  const THostRun third = Fields({photo.string(), psd.string()});
  EXPECT_EQ(0, third.status) << third.err;
  for (const std::string& line : third.OutLines()) {
    if (line.rfind("File", 0) != 0) {
      EXPECT_EQ(line.find('#'), std::string::npos) << line;
    }
  }

  const THostRun info = Command({"--cache-info"});
  EXPECT_EQ(0, info.status) << info.err;
  EXPECT_NE(info.out.find((scratch.Path() / "cache" / "fields.sqlite3").string()),
            std::string::npos)
      << info.out;
  EXPECT_NE(info.out.find("rows: 3"), std::string::npos) << info.out;
}

TEST(PersistentCacheHost, TwoProcessesWritingAtOnceLoseNothing) {
  TScratchDir scratch;
  const TCacheEnvironment environment(scratch.Path() / "cache");
  constexpr int kFilesEach = 150;
  std::vector<fs::path> dirs = {scratch.Path() / "one", scratch.Path() / "two"};
  for (const fs::path& dir : dirs) {
    fs::create_directories(dir);
    for (int i = 0; i < kFilesEach; ++i) {
      std::string name = std::to_string(i);
      name.append(".tif");
      fs::create_hard_link(Sample("gray-packbits.tif"), dir / name);
    }
  }
  THostRun runs[2];
  {
    std::thread a([&] { runs[0] = Fields({dirs[0].string()}); });
    std::thread b([&] { runs[1] = Fields({dirs[1].string()}); });
    a.join();
    b.join();
  }
  for (const THostRun& run : runs) {
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_TRUE(run.err.empty()) << run.err;
    EXPECT_EQ(static_cast<size_t>(kFilesEach + 1), run.OutLines().size());
  }
  const THostRun info = Command({"--cache-info"});
  EXPECT_NE(info.out.find("rows: " + std::to_string(2 * kFilesEach)), std::string::npos)
      << info.out;

  // Forgetting one folder leaves the other.
  const THostRun forget = Command({"--forget", dirs[0].string() + "/"});
  EXPECT_EQ(0, forget.status) << forget.err;
  EXPECT_NE(forget.out.find("forgot " + std::to_string(kFilesEach)), std::string::npos)
      << forget.out;
  EXPECT_NE(Command({"--cache-info"}).out.find("rows: " + std::to_string(kFilesEach)),
            std::string::npos);
  EXPECT_EQ(0, Command({"--forget"}).status);
  EXPECT_NE(Command({"--cache-info"}).out.find("rows: 0"), std::string::npos);
}

TEST(PersistentCacheHost, TurnedOffOrUnusableTheAnswersStayTheSame) {
  TScratchDir scratch;
  const fs::path cache = scratch.Path() / "cache";
  const TCacheEnvironment environment(cache);
  const fs::path picture = scratch.Path() / "photo.jpg";
  fs::copy_file(Sample("photo-r03.jpg"), picture);
  const THostRun reference = Fields({picture.string()});
  ASSERT_EQ(0, reference.status) << reference.err;
  fs::remove_all(cache);

  SetEnvironment("TINTWELL_CACHE", "off");
  EXPECT_EQ(reference.out, Fields({picture.string()}).out);
  EXPECT_FALSE(fs::exists(cache)) << "nothing written";
  EXPECT_NE(0, Command({"--cache-info"}).status);
  SetEnvironment("TINTWELL_CACHE", std::nullopt);

  // A database that is not one: answers as before; the file is kept aside.
  fs::create_directories(cache);
  std::ofstream(cache / "fields.sqlite3") << std::string(3000, '?');
  EXPECT_EQ(reference.out, Fields({picture.string()}).out);
  int aside = 0;
  for (const auto& entry : fs::directory_iterator(cache))
    aside += entry.path().filename().string().find(".corrupt-") != std::string::npos;
  EXPECT_EQ(1, aside);
}

}  // namespace
}  // namespace tw::test
