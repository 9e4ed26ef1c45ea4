/*
 * Finds the files the hardening tests read and times their answers. Samples come from the samples
 * directory of the source tree. Corpus files come from the directory named by TINTWELL_CORPUS, or
 * else from shared/corpus beside the source tree. Both lists are sorted, so every run visits files
 * in the same order.
 */
#include "hardening/hardening_files.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace tw::test {

namespace fs = std::filesystem;

double ThreadCpuSeconds() {
  timespec now{};
  // CLOCK_THREAD_CPUTIME_ID counts only the calling thread's processor time, so other threads
  // running at once do not add to a measured answer.
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double AnswerLimitSeconds() {
  return kSanitizedBuild ? 10.0 : 1.0;
}

fs::path SharedCorpus() {
  // When set, the variable wins even if it names no directory; CorpusFiles then finds nothing and
  // returns an empty list.
  if (const char* dir = std::getenv("TINTWELL_CORPUS")) return dir;
  return fs::path(TW_SOURCE_DIR) / ".." / "shared" / "corpus";
}

std::vector<fs::path> SampleFiles() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(fs::path(TW_SOURCE_DIR) / "samples"))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<fs::path> CorpusFiles(const std::vector<std::string>& fragments) {
  std::vector<fs::path> files;
  const fs::path root = SharedCorpus();
  if (!fs::is_directory(root)) return files;
  // The search is recursive, and the break adds a file only once even when several fragments match
  // its name.
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    for (const std::string& fragment : fragments)
      if (name.find(fragment) != std::string::npos) {
        files.push_back(entry.path());
        break;
      }
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace tw::test
