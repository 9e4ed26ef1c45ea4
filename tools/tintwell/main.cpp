// tintwell: shows the image information fields of the Tintwell content plugin for files and
// directories, loading and asking the plugin exactly as a file manager does.
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/utf.h"
#include "tools/tintwell/cache_commands.h"
#include "tools/tintwell/field_selection.h"
#include "tools/tintwell/file_list.h"
#include "tools/tintwell/host_system.h"
#include "tools/tintwell/options.h"
#include "tools/tintwell/output.h"
#include "tools/tintwell/plugin_library.h"
#include "tools/tintwell/progress_bar.h"
#include "tools/tintwell/query.h"
#include "tools/tintwell/why.h"

namespace {

using namespace tw::host;

// Exit codes follow the usage text: 0 on success, 1 when the plugin wrote past a value buffer, 2
// for usage, loading, input or field errors.
constexpr int kExitOk = 0;
constexpr int kExitPluginFault = 1;
constexpr int kExitError = 2;
// Runs with fewer files than this never show the progress bar.
constexpr std::size_t kProgressMinFiles = 20;

const char* const kProgram = "tintwell";

void ReportError(const std::string& message) {
  std::cerr << kProgram << ": " << message << '\n';
}

// An explicit --plugin path is the only candidate. Otherwise the first default path that exists is
// opened, and later candidates are not tried even if loading it fails. Errors are reported here,
// so callers only test for nullptr.
std::unique_ptr<TPluginLibrary> LoadPlugin(const TOptions& options) {
  std::string error;
  if (options.pluginPath) {
    auto plugin = TPluginLibrary::Open(*options.pluginPath, error);
    if (!plugin) ReportError(error);
    return plugin;
  }
  const std::vector<std::string> candidates = DefaultPluginPaths();
  for (const std::string& path : candidates)
    if (std::filesystem::exists(path)) {
      auto plugin = TPluginLibrary::Open(path, error);
      if (!plugin) ReportError(error);
      return plugin;
    }
  std::string tried;
  // Joins the candidates for the message, e.g. "a" and "b" give "a, b".
  for (const std::string& path : candidates) tried += (tried.empty() ? "" : ", ") + path;
  ReportError("plugin not found (looked for " + tried + "); use --plugin PATH");
  return nullptr;
}

int Run(const TOptions& options) {
  const std::unique_ptr<TPluginLibrary> plugin = LoadPlugin(options);
  if (!plugin) return kExitError;

  std::string error;
  // The --fields selection is applied before --list-fields is handled, so the listing shows only
  // the selected fields.
  const std::optional<std::vector<TFieldInfo>> columns =
      SelectFields(plugin->Fields(), options.fieldSelection, error);
  if (!columns) {
    ReportError(error);
    return kExitError;
  }
  if (options.listFields) {
    WriteFieldList(std::cout, *columns);
    return kExitOk;
  }

  int status = kExitOk;
  std::vector<std::string> problems;
  // The plugin's detect string decides which directory entries are kept. Problems such as a
  // missing input are reported but do not stop the run; they only force exit status 2.
  const std::vector<TDirectoryGroup> groups =
      CollectFiles(options.inputs, TExtensionFilter(plugin->DetectString()),
                   TCollectOptions{options.recursive, options.allFiles}, problems);
  for (const std::string& problem : problems) ReportError(problem);
  if (!problems.empty()) status = kExitError;

  std::size_t fileCount = 0;
  for (const TDirectoryGroup& group : groups) fileCount += group.files.size();
  std::vector<TFileAnswers> answers;
  {
    TProgressBar bar(fileCount, kProgressMinFiles);
    answers = QueryFiles(*plugin, groups, *columns, TQuerySettings{options.delay, options.threads},
                         [&bar] { bar.Advance(); });
  }

  std::vector<TOutputRow> rows;
  std::size_t next = 0;
  // The answers come back flat in group order, so walking groups and files in that same order
  // pairs each answer with its file through next.
  for (const TDirectoryGroup& group : groups)
    for (const TFileEntry& file : group.files) {
      TFileAnswers& answer = answers[next++];
      if (answer.overrun) {
        ReportError("the plugin wrote past the value buffer for " + file.display);
        // A plugin fault never replaces an earlier status of 2.
        if (status == kExitOk) status = kExitPluginFault;
      }
      // With --why, reasons are printed per file and the normal output is skipped, although rows
      // are still collected.
      if (options.why)
        WriteWhy(std::cout, file.display, *columns,
                 EmptyFieldReasons(file.absolute, *columns, answer.values));
      rows.push_back(TOutputRow{file.display, std::move(answer.values)});
    }
  if (!options.why) WriteRows(std::cout, options.format, *columns, rows);
  std::cout.flush();
  return status;
}

int RunProgram(int argc, const char* const* argv) {
  PrepareStandardStreams();
  std::string error;
  const std::optional<TOptions> options = ParseOptions(argc, argv, error);
  if (!options) {
    ReportError(error);
    std::cerr << "Try '" << kProgram << " --help' for more information.\n";
    return kExitError;
  }
  if (options->help) {
    std::cout << UsageText(kProgram);
    return kExitOk;
  }
  // Cache commands return before any plugin is loaded and supply their own exit status.
  try {
    if (options->cacheInfo) return ShowCacheInfo(std::cout, std::cerr);
    if (options->forget) return ForgetCached(options->inputs, std::cout, std::cerr);
  } catch (const std::exception& e) {
    ReportError(e.what());
    return kExitError;
  }
  try {
    return Run(*options);
  } catch (const std::exception& e) {
    ReportError(e.what());
    return kExitError;
  }
}

}  // namespace

#ifdef _WIN32

// Windows hands the command line over as UTF-16; the host works in UTF-8 and writes UTF-8.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) {
    const std::wstring wide(argv[i]);
    // Each wchar_t is copied into one char16_t unit; wchar_t is 16 bits on Windows, so surrogate
    // pairs pass through unchanged.
    arguments.push_back(tw::Utf16ToUtf8(std::u16string(wide.begin(), wide.end())));
  }
  std::vector<const char*> pointers;
  // The pointers borrow from arguments, which stays alive until RunProgram returns.
  for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
  return RunProgram(argc, pointers.data());
}

#else

int main(int argc, char** argv) {
  return RunProgram(argc, argv);
}

#endif
