// Command-line options of the tintwell host tool.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tw::host {

enum class TOutputFormat { ofTable, ofTsv, ofJson };

struct TOptions {
  TOutputFormat format = TOutputFormat::ofTable;
  std::optional<std::string> pluginPath;
  std::vector<std::string> fieldSelection;  // names or indexes, in the order asked
  std::vector<std::string> inputs;          // files and directories
  int threads = 1;
  bool delay = false;
  bool recursive = false;
  bool allFiles = false;  // directory entries whatever their extension
  bool listFields = false;
  bool why = false;        // each empty field with its reason instead of the values
  bool cacheInfo = false;  // show the persistent cache instead of fields
  bool forget = false;     // remove the inputs' rows (every row without inputs) from it
  bool help = false;
};

// Parses argv; on a usage error returns nothing and fills error.
std::optional<TOptions> ParseOptions(int argc, const char* const argv[], std::string& error);

std::string UsageText(const std::string& program);

}  // namespace tw::host
