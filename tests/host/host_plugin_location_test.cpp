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
  const std::string host = PlaceHost(dir, "bin/tintwell");
  PlacePlugin(dir, "bin/Tintwell.wdx");
  // A broken plugin in the second place shows that the first one was taken.
  dir.Write("lib/tintwell/Tintwell.wdx", "broken");
  const THostRun run = RunProgram(host, {"--list-fields"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.OutLines().size(), kFieldCount);
}

TEST(HostPluginLocation, FallsBackToTheLibraryDirectory) {
  const TScratchDir dir;
  const std::string host = PlaceHost(dir, "bin/tintwell");
  PlacePlugin(dir, "lib/tintwell/Tintwell.wdx");
  const THostRun run = RunProgram(host, {"--list-fields"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.OutLines().size(), kFieldCount);
}

TEST(HostPluginLocation, NamesBothPlacesWhenThereIsNoPlugin) {
  const TScratchDir dir;
  const std::string host = PlaceHost(dir, "bin/tintwell");
  const THostRun run = RunProgram(host, {"x.jpg"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find((dir.Path() / "bin/Tintwell.wdx").string()), std::string::npos) << run.err;
  EXPECT_NE(run.err.find((dir.Path() / "lib/tintwell/Tintwell.wdx").string()), std::string::npos);
  EXPECT_EQ(run.out, "");
}

}  // namespace
}  // namespace tw::test
