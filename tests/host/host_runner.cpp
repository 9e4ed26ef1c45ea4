/*
 * Implements the host test helpers. RunProgram makes a scratch directory, has RunCapturingOutput
 * write the child's stdout and stderr into files there, reads both back whole and returns them
 * with the exit status. The directory is removed when the function returns. TScratchDir owns one
 * directory for its lifetime, and TsvCell repeats the host's TSV escaping to build expected
 * values.
 */
#include "host/host_runner.h"

#include "host/host_process.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tw::test {
namespace {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// Splits on newline characters; a final line break adds no empty entry, and any carriage return
// stays in its line.
std::vector<std::string> THostRun::OutLines() const {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Each character is mapped once, so a backslash followed by t becomes three characters and cannot
// be read back as a tab.
std::string TsvCell(const std::string& text) {
  std::string cell;
  for (const char c : text) {
    if (c == '\\') cell += "\\\\";
    else if (c == '\t') cell += "\\t";
    else if (c == '\n') cell += "\\n";
    else if (c == '\r') cell += "\\r";
    else cell += c;
  }
  return cell;
}

std::string PluginPath() {
  return TW_PLUGIN_PATH;
}

std::string HostPath() {
  return TW_HOST_PATH;
}

THostRun RunHost(const std::vector<std::string>& args) {
  return RunProgram(HostPath(), args);
}

// Both captured files are read after the child has exited and before capture's destructor deletes
// them.
THostRun RunProgram(const std::string& program, const std::vector<std::string>& args) {
  const TScratchDir capture;
  const std::filesystem::path outPath = capture.Path() / "out";
  const std::filesystem::path errPath = capture.Path() / "err";
  THostRun run;
  run.status = RunCapturingOutput(program, args, outPath, errPath);
  run.out = ReadFile(outPath);
  run.err = ReadFile(errPath);
  return run;
}

TScratchDir::TScratchDir() : fPath(MakeScratchDirectory()) {}

// Errors during removal are ignored through error_code, so the destructor does not throw.
TScratchDir::~TScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(fPath, ignored);
}

std::filesystem::path TScratchDir::Write(const std::string& relative,
                                         const std::string& content) const {
  const std::filesystem::path path = fPath / relative;
  std::filesystem::create_directories(path.parent_path());
  // The temporary stream is flushed and closed at the end of the statement, so the file is
  // complete when Write returns.
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

}  // namespace tw::test
