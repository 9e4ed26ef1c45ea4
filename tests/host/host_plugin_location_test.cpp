// Where the host finds the plugin when no --plugin is given: next to the program, then in
// ../lib/tintwell/ relative to it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/host_runner.h"

namespace fs = std::filesystem;

namespace tw::test {
namespace {

constexpr size_t kFieldCount = 13;

// The file names this platform uses (tintwell or tintwell.exe; Tintwell.wdx or .wdx64).
std::string HostName() {
  return fs::path(HostPath()).filename().string();
}
std::string PluginName() {
  return fs::path(PluginPath()).filename().string();
}

// A copy of the host program at dir/relative.
std::string PlaceHost(const TScratchDir& dir, const std::string& relative) {
  const fs::path target = dir.Path() / relative;
  fs::create_directories(target.parent_path());
  fs::copy_file(HostPath(), target);
  return target.string();
}

void PlacePlugin(const TScratchDir& dir, const std::string& relative) {
  const fs::path target = dir.Path() / relative;
  fs::create_directories(target.parent_path());
  fs::copy_file(PluginPath(), target);
}

TEST(HostPluginLocation, FindsThePluginNextToTheProgramFirst) {
  const TScratchDir dir;
  const std::string host = PlaceHost(dir, "bin/" + HostName());
  PlacePlugin(dir, "bin/" + PluginName());
  // A broken plugin in the second place shows that the first one was taken.
  dir.Write("lib/tintwell/" + PluginName(), "broken");
  const THostRun run = RunProgram(host, {"--list-fields"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.OutLines().size(), kFieldCount);
}

TEST(HostPluginLocation, FallsBackToTheLibraryDirectory) {
  const TScratchDir dir;
  const std::string host = PlaceHost(dir, "bin/" + HostName());
  PlacePlugin(dir, "lib/tintwell/" + PluginName());
  const THostRun run = RunProgram(host, {"--list-fields"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.OutLines().size(), kFieldCount);
}

TEST(HostPluginLocation, NamesBothPlacesWhenThereIsNoPlugin) {
  const TScratchDir dir;
  const std::string host = PlaceHost(dir, "bin/" + HostName());
  const THostRun run = RunProgram(host, {"x.jpg"});
  EXPECT_EQ(run.status, 2);
  const fs::path first = dir.Path() / "bin" / PluginName();
  const fs::path second = dir.Path() / "lib" / "tintwell" / PluginName();
  EXPECT_NE(run.err.find(first.lexically_normal().string()), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(second.lexically_normal().string()), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
}

}  // namespace
}  // namespace tw::test
