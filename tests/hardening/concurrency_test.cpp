// Many files asked from twelve threads at once through the exported functions, interleaved
// with state notifications (including a flush of a cache of more than 5000 files) and
// an unloading: every answer must equal the single-threaded one, except that a colour being
// decoded while the host unloads may be stopped and answer empty. Built also with
// ThreadSanitizer (preset "tsan").
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <thread>

#include "hardening/hardening_files.h"
#include "platform/utf.h"
#include "support/loaded_plugin.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;

std::string Key(const TFieldAnswer& a) {
  return std::to_string(a.rc) + "|" + std::to_string(a.integer) + "|" + std::to_string(a.number) +
         "|" + a.text;
}

std::vector<std::string> QueriedFiles() {
  std::vector<std::string> files;
  for (const fs::path& p : SampleFiles()) files.push_back(p.string());
  for (const fs::path& p : CorpusFiles(
           {"Canon.jpg", "ExifTool.tif", "Photoshop.psd", "hopper.tif", "rgb.jpg", "pil168.tif"}))
    files.push_back(p.string());
  files.push_back("/nonexistent/file.jpg");
  return files;
}

TEST(Concurrency, TwelveThreadsGetTheSingleThreadedAnswers) {
  TLoadedPlugin plugin;
  ASSERT_TRUE(plugin.Ok()) << plugin.Error();
  const std::vector<std::string> files = QueriedFiles();

  std::map<std::pair<size_t, int>, std::string> expected;
  for (size_t f = 0; f < files.size(); ++f)
    for (int field = 0; field <= 13; ++field)
      expected[{f, field}] = Key(plugin.GetValue(files[f], field));
  plugin.Unloading();

  // Enough distinct names of one small picture to fill the cache past the flush threshold.
  TTempDir dir("tw-concurrency");
  const fs::path tiny = dir.Path() / "tiny.tif";
  fs::copy_file(SampleFiles().front(), tiny);
  std::vector<std::string> links;
  for (int i = 0; i < 5200; ++i) {
    const fs::path link = dir.Path() / ("link" + std::to_string(i) + ".tif");
    fs::create_hard_link(tiny, link);
    links.push_back(link.string());
  }

  std::atomic<int> mismatches{0};
  std::atomic<bool> askersDone{false};
  // Odd while the host's unloading call runs; a request that overlaps it may find its
  // colour decode stopped.
  std::atomic<int> unloadPhase{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 10; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 3; ++round)
        for (size_t i = 0; i < files.size(); ++i) {
          const size_t f = (i * 7 + static_cast<size_t>(t) * 3) % files.size();
          for (int field = 0; field <= 13; ++field) {
            const int flags = (t + field) % 5 == 0 ? 1 : 0;
            const int phaseBefore = unloadPhase.load();
            const TFieldAnswer answer = plugin.GetValue(files[f], field, flags);
            const bool overlappedUnloading = phaseBefore % 2 == 1 || unloadPhase != phaseBefore;
            const bool colour = field >= 5 && field <= 11;
            if (flags == 1 && colour) {
              if (answer.rc != 0) ++mismatches;  // delayed, whatever the cache holds
              continue;
            }
            if (colour && overlappedUnloading && answer.rc == -3) continue;
            if (Key(answer) != expected.at({f, field})) ++mismatches;
          }
          // Once in the middle of the run the host unloads; later requests read again.
          if (t == 0 && round == 0 && i == files.size() / 2) {
            ++unloadPhase;
            plugin.Unloading();
            ++unloadPhase;
          }
        }
    });
  }
  threads.emplace_back([&] {  // fills the cache past 5000 files, twice (the unloading empties it)
    for (int pass = 0; pass < 2; ++pass)
      for (const std::string& link : links)
        if (plugin.GetValue(link, 3).rc != 1) ++mismatches;
  });
  threads.emplace_back([&] {  // the host reads new directories all the time
    while (!askersDone) {
      plugin.SendStateW(1, u"/");
      plugin.SendState(2, "/");
      std::this_thread::yield();
    }
  });
  for (size_t i = 0; i + 1 < threads.size(); ++i) threads[i].join();
  askersDone = true;
  threads.back().join();
  plugin.Unloading();
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
}  // namespace tw::test
