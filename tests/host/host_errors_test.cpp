// What the host says, and which exit status it gives, when something is wrong.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host_runner.h"

namespace tw::test {
namespace {

// One invalid invocation: a label for failure messages, the host's arguments, and a fragment that
// must appear in stderr.
struct TErrorCase {
  const char* what;
  std::vector<std::string> args;
  const char* message;  // expected in stderr
};

// Every case must exit with status 2, name its problem in stderr and write nothing to stdout; the
// table holds indices 0 to 12, so index 13 lies outside it.
TEST(HostErrors, ReportUsageAndLoadProblemsWithStatusTwo) {
  const TScratchDir dir;
  const std::string fake = dir.Write("x.jpg", "text").string();
  // A file with the plugin's extension but with content that is not a library shows that a load
  // failure is reported differently from a missing plugin.
  const std::string notAPlugin = dir.Write("NotAPlugin.wdx", "not a shared object").string();
  const TErrorCase cases[] = {
      {"missing plugin",
       {"--plugin", (dir.Path() / "none.wdx").string(), fake},
       "plugin not found"},
      {"not a plugin", {"--plugin", notAPlugin, fake}, "cannot load plugin"},
      {"unknown field",
       {"--plugin", PluginPath(), "--fields", "Width,Colour", fake},
       "unknown field: Colour"},
      {"field index beyond the table",
       {"--plugin", PluginPath(), "--fields", "13", fake},
       "unknown field: 13"},
      {"unknown option", {"--plugin", PluginPath(), "--colour", fake}, "unknown option --colour"},
      {"no files", {"--plugin", PluginPath()}, "no files given"},
      {"bad thread count", {"--plugin", PluginPath(), "--threads", "0", fake}, "--threads"},
      {"option without value", {"--plugin", PluginPath(), fake, "--fields"}, "needs a value"},
  };
  for (const TErrorCase& c : cases) {
    const THostRun run = RunHost(c.args);
    EXPECT_EQ(run.status, 2) << c.what;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": " << run.err;
    EXPECT_EQ(run.out, "") << c.what;
  }
}

// The missing file still forces status 2, but both files get a row after the header; the present
// file is text, so its fields are empty too.
TEST(HostErrors, AMissingFileIsReportedButStillShownAsARowWithoutValues) {
  const TScratchDir dir;
  const std::string missing = (dir.Path() / "gone.jpg").string();
  const std::string present = dir.Write("here.jpg", "text").string();
  const THostRun run =
      RunHost({"--plugin", PluginPath(), "--tsv", "--fields", "0,3", missing, present});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("no such file: " + missing), std::string::npos) << run.err;
  const std::vector<std::string> lines = run.OutLines();
  ASSERT_EQ(lines.size(), 3u);
  // Two selected fields give two empty cells, each preceded by a tab.
  EXPECT_EQ(lines[1], TsvCell(missing) + "\t\t");
  EXPECT_EQ(lines[2], TsvCell(present) + "\t\t");
}

// --help succeeds even though the plugin path does not exist, and stdout must begin with the usage
// line.
TEST(HostErrors, HelpNeedsNoPlugin) {
  const THostRun run = RunHost({"--plugin", "/nonexistent/Tintwell.wdx", "--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind("Usage: tintwell", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("--threads N"), std::string::npos);
}

}  // namespace
}  // namespace tw::test
