// Test helper, one implementation per platform: starting a program with its output captured
// in files, and making a fresh scratch directory.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tw::test {

// Runs program with args (stdin empty, stdout and stderr into the two files) and waits for
// it; its exit status, or -1 when it did not exit normally. Throws when it cannot start.
int RunCapturingOutput(const std::string& program, const std::vector<std::string>& args,
                       const std::filesystem::path& outPath, const std::filesystem::path& errPath);

// A new empty directory under the system's temporary directory.
std::filesystem::path MakeScratchDirectory();

}  // namespace tw::test
