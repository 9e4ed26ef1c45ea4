// Which files the host asks about when it is given directories.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/host_runner.h"

namespace tw::test {
namespace {

// Takes the first tab-separated cell of each line after the header, which is the file path escaped
// as TsvCell escapes it.
std::vector<std::string> FileColumn(const THostRun& run) {
  std::vector<std::string> files;
  const std::vector<std::string> lines = run.OutLines();
  for (size_t i = 1; i < lines.size(); ++i)
    files.push_back(lines[i].substr(0, lines[i].find('\t')));
  return files;
}

// A plain listing takes only the directory's own entries with a served extension, matched ignoring
// case as with a.TIF; -r adds subdirectories at every depth and lists the top files first; --all
// takes every file but does not descend.
TEST(HostListing, DirectoriesShowTheirServedEntriesSortedAndOneLevelDeep) {
  const TScratchDir dir;
  // c.txt, noext and sub/h.gif are never served, which checks filtering at both levels and for
  // names without an extension.
  for (const char* name : {"b.jpg", "a.TIF", "c.txt", "d.jpeg", "e.psd", "noext", "sub/f.jpg",
                           "sub/deeper/g.tiff", "sub/h.gif", "z.jpe"})
    dir.Write(name, "text");
  const std::string root = dir.Path().string();
  const std::vector<std::string> base{"--plugin", PluginPath(), "--tsv", "--fields", "Width"};

  struct TCase {
    const char* what;
    std::vector<std::string> options;
    std::vector<std::string> files;
  };
  const TCase cases[] = {
      {"one level", {}, {"a.TIF", "b.jpg", "d.jpeg", "e.psd", "z.jpe"}},
      {"recursive",
       {"-r"},
       {"a.TIF", "b.jpg", "d.jpeg", "e.psd", "z.jpe", "sub/f.jpg", "sub/deeper/g.tiff"}},
      {"every entry", {"--all"}, {"a.TIF", "b.jpg", "c.txt", "d.jpeg", "e.psd", "noext", "z.jpe"}},
  };
  // Each run uses the base arguments, then the case's options, then the directory; expected paths
  // use the platform's separator and are escaped the way the host writes them.
  for (const TCase& c : cases) {
    std::vector<std::string> args = base;
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(root);
    const THostRun run = RunHost(args);
    ASSERT_EQ(run.status, 0) << c.what << ": " << run.err;
    std::vector<std::string> expected;
    for (const std::string& file : c.files)
      expected.push_back(TsvCell((std::filesystem::path(root) / file).make_preferred().string()));
    EXPECT_EQ(FileColumn(run), expected) << c.what;
  }
}

// Files named on the command line are asked whatever their extension, and a duplicate is kept in
// its given position.
TEST(HostListing, NamedFilesAreAskedWhateverTheirExtensionAndInTheOrderGiven) {
  const TScratchDir dir;
  const std::string text = dir.Write("readme.txt", "text").string();
  const std::string jpeg = dir.Write("a.jpg", "text").string();
  const THostRun run =
      RunHost({"--plugin", PluginPath(), "--tsv", "--fields", "3", text, jpeg, text});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(FileColumn(run), (std::vector<std::string>{TsvCell(text), TsvCell(jpeg), TsvCell(text)}));
}

// An empty directory gives no rows, but the header is still written.
TEST(HostListing, AnEmptyDirectoryGivesJustTheHeader) {
  const TScratchDir dir;
  const THostRun run = RunHost({"--plugin", PluginPath(), "--tsv", dir.Path().string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.OutLines().size(), 1u);
}

}  // namespace
}  // namespace tw::test
