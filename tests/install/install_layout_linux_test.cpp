// `cmake --install` of this build tree into a temporary prefix: the plugin, the host and the
// README land in their places, and the installed host finds the installed plugin by itself,
// also after the whole tree was moved elsewhere. Linux only: it runs the build machine's
// cmake, which a Windows test program under Wine cannot start; the Windows layout is the
// archive scripts/windows writes.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace tw::test {
namespace {

namespace fs = std::filesystem;

#ifdef TW_CMAKE_COMMAND
constexpr const char* kCMake = TW_CMAKE_COMMAND;
#else
constexpr const char* kCMake = "cmake";
#endif

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

struct TRun {
  int status = -1;  // exit status, -1 when the command did not end normally
  std::string output;
};

TRun RunCommand(const std::string& command) {
  TRun run;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return run;
  std::array<char, 4096> chunk{};
  std::size_t got = 0;
  while ((got = fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
    run.output.append(chunk.data(), got);
  const int status = pclose(pipe);
  if (status != -1 && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

class InstallLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tw-install-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    fRoot = pattern;
    fPrefix = fRoot / "prefix";
    const TRun install = RunCommand(Quoted(kCMake) + " --install " + Quoted(TW_BINARY_DIR) +
                                    " --prefix " + Quoted(fPrefix.string()));
    ASSERT_EQ(install.status, 0) << install.output;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(fRoot, ignored);
  }

  static std::string Sample(const char* name) {
    return (fs::path(TW_SOURCE_DIR) / "samples" / name).string();
  }

  fs::path fRoot;
  fs::path fPrefix;
};

TEST_F(InstallLayout, PutsPluginHostAndReadmeInTheirPlaces) {
  EXPECT_TRUE(fs::is_regular_file(fPrefix / "lib" / "tintwell" / "Tintwell.wdx"));
  EXPECT_TRUE(fs::is_regular_file(fPrefix / "bin" / "tintwell"));
  EXPECT_TRUE(fs::is_regular_file(fPrefix / "share" / "doc" / "tintwell" / "README.md"));
  const auto hostPermissions = fs::status(fPrefix / "bin" / "tintwell").permissions();
  EXPECT_NE(hostPermissions & fs::perms::owner_exec, fs::perms::none);
}

TEST_F(InstallLayout, InstalledHostFindsTheInstalledPluginAfterAMove) {
  const fs::path moved = fRoot / "moved elsewhere";
  fs::rename(fPrefix, moved);
  const std::string host = Quoted((moved / "bin" / "tintwell").string());

  const TRun shown = RunCommand(host + " --tsv " + Quoted(Sample("photo-r03.jpg")));
  ASSERT_EQ(shown.status, 0) << shown.output;
  EXPECT_NE(shown.output.find("\t96\t64\t#4682B4\t"), std::string::npos) << shown.output;
  EXPECT_NE(shown.output.find("\tR03"), std::string::npos) << shown.output;

  // Without the installed plugin the host has nothing else to fall back on.
  fs::remove(moved / "lib" / "tintwell" / "Tintwell.wdx");
  const TRun missing = RunCommand(host + " --list-fields");
  EXPECT_EQ(missing.status, 2) << missing.output;
  EXPECT_NE(missing.output.find("not found"), std::string::npos) << missing.output;
}

}  // namespace
}  // namespace tw::test
