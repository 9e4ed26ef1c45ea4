// Why a field is empty, as a person learns it: `tintwell --why` names the reason of each
// empty field, and a plugin started with TINTWELL_LOG writes one line per file that gave
// empty fields, whatever the number of requests for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "host/host_runner.h"
#include "support/environment.h"
#include "support/tiff_builder.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;

// A 4 x 2 grey TIFF whose compression no reader here decodes.
std::string UnsupportedTiff() {
  TTiffIfd ifd;
  ifd.Long(256, 4).Long(257, 2).Short(258, 8).Short(259, 34676).Short(262, 1).Short(277, 1)
      .Long(278, 2).Strips({std::vector<uint8_t>(8, 7)});
  const std::vector<uint8_t> bytes = TTiffBuilder().Add(ifd).Build();
  return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> Lines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(HostWhy, EachEmptyFieldWithItsReason) {
  TScratchDir scratch;
  const fs::path text = scratch.Write("notes.jpg", "not a picture at all");
  const fs::path sgilog = scratch.Write("sgilog.tif", UnsupportedTiff());
  const fs::path sample = fs::path(TW_SOURCE_DIR) / "samples" / "photo-r03.jpg";
  const THostRun run = RunHost({"--plugin", PluginPath(), "--why", text.string(),
                                sgilog.string(), sample.string()});
  ASSERT_EQ(0, run.status) << run.err;
  const std::string& out = run.out;
  EXPECT_NE(out.find("Width: not a picture: not a JPEG, TIFF or PSD file"), std::string::npos)
      << out;
  EXPECT_NE(out.find("Dominant Color: unsupported: TIFF: compression 34676 is not read"),
            std::string::npos)
      << out;
  // The unsupported TIFF still has its size: only its colour fields are empty.
  const std::string tiffPart = out.substr(out.find("sgilog.tif"));
  EXPECT_EQ(tiffPart.find("Width:"), std::string::npos) << tiffPart;
  EXPECT_NE(out.find("no field is empty"), std::string::npos) << "the sample picture";
}

TEST(HostWhy, TheLogHasOneLinePerFileThatGaveEmptyFields) {
  TScratchDir scratch;
  const fs::path log = scratch.Path() / "tintwell.log";
  const std::optional<std::string> before = Environment("TINTWELL_LOG");
  SetEnvironment("TINTWELL_LOG", log.string());
  const fs::path text = scratch.Write("notes.jpg", "not a picture at all");
  const fs::path sgilog = scratch.Write("sgilog.tif", UnsupportedTiff());
  const fs::path sample = fs::path(TW_SOURCE_DIR) / "samples" / "photo-r03.jpg";
  const THostRun run =
      RunHost({"--plugin", PluginPath(), text.string(), sgilog.string(), sample.string()});
  SetEnvironment("TINTWELL_LOG", before);
  ASSERT_EQ(0, run.status) << run.err;
  const std::vector<std::string> lines = Lines(log);
  ASSERT_EQ(2u, lines.size()) << "13 fields asked of each file, one line per file";
  EXPECT_NE(lines[0].find("notes.jpg\tnot a picture: not a JPEG, TIFF or PSD file"),
            std::string::npos)
      << lines[0];
  EXPECT_NE(lines[1].find("sgilog.tif\tunsupported: TIFF: compression 34676 is not read"),
            std::string::npos)
      << lines[1];
}

}  // namespace
}  // namespace tw::test
