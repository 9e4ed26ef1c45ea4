// The host's three output formats and its field selection, on files whose answers do not
// depend on the image readers: a file that is not there and a text file named as a JPEG.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host_runner.h"
#include "support/mini_json.h"

namespace tw::test {
namespace {

// The plugin's 13 field names in index order; the host uses them as TSV headers, as JSON keys and
// as names for --fields.
const std::vector<std::string> kFieldNames = {"Has ICC Profile",
                                              "ICC Description",
                                              "ICC Copyright",
                                              "Width",
                                              "Height",
                                              "Dominant Color",
                                              "Dominant Color Name",
                                              "Dominant Color RGB",
                                              "Dominant Color HSV",
                                              "Dominant Color Percent",
                                              "Dominant Color Huge Pallete Name",
                                              "Dominant Color Pallete 16",
                                              "Interoperability Index"};

// Concatenates the items with separator between them; an empty vector gives an empty string.
std::string Joined(const std::vector<std::string>& items, const std::string& separator) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) text += (i ? separator : "") + items[i];
  return text;
}

// Each test gets a fresh scratch directory holding notes.jpg, a text file whose fields all come
// back empty; dir is declared before fake so it already exists when fake is initialised.
class HostOutput : public ::testing::Test {
 protected:
  TScratchDir dir;
  std::string fake = dir.Write("notes.jpg", "this is text, not a picture\n").string();
};

// --list-fields prints one tab-separated line per field: index, result type code, type word and
// name.
TEST_F(HostOutput, ListsThePluginsFieldTable) {
  const THostRun run = RunHost({"--plugin", PluginPath(), "--list-fields"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = run.OutLines();
  ASSERT_EQ(lines.size(), kFieldNames.size());
  EXPECT_EQ(lines[0], "0\t6\tboolean\tHas ICC Profile");
  EXPECT_EQ(lines[3], "3\t1\tinteger\tWidth");
  EXPECT_EQ(lines[9], "9\t3\tnumber\tDominant Color Percent");
  EXPECT_EQ(lines[12], "12\t11\tstring\tInteroperability Index");
}

// Giving the same file twice yields two lines with one JSON object each, holding "file" plus one
// key per field, and every field is null.
TEST_F(HostOutput, JsonHasOneObjectPerFileWithNullForEmptyFields) {
  const THostRun run = RunHost({"--plugin", PluginPath(), "--json", fake, fake});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = run.OutLines();
  ASSERT_EQ(lines.size(), 2u);
  const TJson object = ParseJson(lines[0]);
  ASSERT_EQ(object.kind, TJson::Kind::Object);
  EXPECT_EQ(object["file"].string, fake);
  EXPECT_EQ(object.object.size(), kFieldNames.size() + 1);
  for (const std::string& name : kFieldNames) {
    ASSERT_TRUE(object.Has(name)) << name;
    EXPECT_EQ(object[name].kind, TJson::Kind::Null) << name;
  }
}

// The data row is the escaped path followed by one tab per field, so every field cell is empty.
TEST_F(HostOutput, TsvHasAHeaderAndEmptyCellsForEmptyFields) {
  const THostRun run = RunHost({"--plugin", PluginPath(), "--tsv", fake});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = run.OutLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "File\t" + Joined(kFieldNames, "\t"));
  EXPECT_EQ(lines[1], TsvCell(fake) + std::string(kFieldNames.size(), '\t'));
}

// The File column is padded to the longest path, here fake's, and two spaces separate the columns;
// so "File" is padded by the path length minus four.
TEST_F(HostOutput, TableAlignsColumnsUnderTheirHeaders) {
  const std::string shortName = dir.Write("a.jpg", "x").string();
  const THostRun run =
      RunHost({"--plugin", PluginPath(), "--fields", "Width,Height", fake, shortName});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = run.OutLines();
  ASSERT_EQ(lines.size(), 3u);
  const std::string fileColumn = std::string("File") + std::string(fake.size() - 4, ' ');
  EXPECT_EQ(lines[0], fileColumn + "  Width  Height");
  EXPECT_EQ(lines[1], fake);  // empty cells leave no trailing blanks
  EXPECT_EQ(lines[2], shortName);
}

// Names are matched ignoring case and surrounding spaces, numbers are taken as indices, and the
// columns follow the given order, not the table's.
TEST_F(HostOutput, FieldsAreChosenByNameOrIndexInTheOrderGiven) {
  const THostRun run =
      RunHost({"--plugin", PluginPath(), "--tsv", "--fields", "Width, 0 ,dominant color,12", fake});
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_FALSE(run.OutLines().empty());
  EXPECT_EQ(run.OutLines()[0],
            "File\tWidth\tHas ICC Profile\tDominant Color\tInteroperability Index");
}

// Twelve files run once plainly and once with --delay and four threads; the outputs must match
// byte for byte, so the threaded run must still write its rows in argument order.
TEST_F(HostOutput, DelayAndThreadsDoNotChangeTheOutput) {
  std::vector<std::string> args{"--plugin", PluginPath(), "--json"};
  for (int i = 0; i < 12; ++i)
    args.push_back(dir.Write("f" + std::to_string(i) + ".jpg", "text").string());
  const THostRun plain = RunHost(args);
  // The options are inserted before --plugin, which also checks that their position does not
  // change how they are parsed.
  args.insert(args.begin(), {"--delay", "--threads", "4"});
  const THostRun threaded = RunHost(args);
  ASSERT_EQ(plain.status, 0) << plain.err;
  ASSERT_EQ(threaded.status, 0) << threaded.err;
  EXPECT_EQ(threaded.out, plain.out);
  EXPECT_EQ(plain.OutLines().size(), 12u);
}

}  // namespace
}  // namespace tw::test
