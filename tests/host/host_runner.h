// Test helper: runs the built tintwell host program and captures its output and exit status,
// and makes scratch directories of small files for it to list.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tw::test {

struct THostRun {
  int status = -1;  // exit status, or -1 when the program did not exit normally
  std::string out;
  std::string err;
  std::vector<std::string> OutLines() const;
};

// Runs the host with arguments; stdin is empty, stdout and stderr are captured.
THostRun RunHost(const std::vector<std::string>& args);
// The same for a copy of the host placed elsewhere.
THostRun RunProgram(const std::string& program, const std::vector<std::string>& args);

// A text as the host writes it into a TSV cell: backslashes (Windows paths are full of
// them), tabs and line breaks escaped.
std::string TsvCell(const std::string& text);

// The host program this build made.
std::string HostPath();

// The plugin this build made, for --plugin.
std::string PluginPath();

// A fresh directory under the system's temp directory, removed with the object.
class TScratchDir {
 public:
  TScratchDir();
  ~TScratchDir();
  TScratchDir(const TScratchDir&) = delete;
  TScratchDir& operator=(const TScratchDir&) = delete;

  const std::filesystem::path& Path() const { return fPath; }
  // Writes a file (creating its directories) and returns its path.
  std::filesystem::path Write(const std::string& relative, const std::string& content) const;

 private:
  std::filesystem::path fPath;
};

}  // namespace tw::test
