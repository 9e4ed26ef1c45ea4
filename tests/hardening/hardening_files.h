// Files the hardening tests read: the samples, and real files of each format from the shared
// corpus (when it is present beside the repository).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace tw::test {

std::filesystem::path SharedCorpus();
// The bundled samples (every format and several layouts).
std::vector<std::filesystem::path> SampleFiles();
// Corpus files whose names contain one of the fragments (empty when the corpus is absent).
std::vector<std::filesystem::path> CorpusFiles(const std::vector<std::string>& fragments);
// Processor time of the calling thread, in seconds. Answers are timed by it rather than by the
// clock on the wall, which a busy machine stretches without any fault of the plugin.
double ThreadCpuSeconds();

// The longest an answer may take, in processor seconds, before it counts as a hang: one
// second, several times that under the sanitizers (which slow every answer).
double AnswerLimitSeconds();

// True when the build runs under a sanitizer (answers are then several times slower).
constexpr bool kSanitizedBuild =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    true;
#else
    false;
#endif

}  // namespace tw::test
