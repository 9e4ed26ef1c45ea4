/*
 * Turns the command line into TOptions and builds the help text. ParseOptions walks argv once:
 * plain words, a lone "-" and everything after "--" become inputs, while options that take a value
 * read it after "=" or from the next argument, and lists and counts are checked on the spot. Once
 * the walk is done, conflicting or empty requests are rejected. UsageText builds the help around
 * this platform's plugin file name.
 */
#include "tools/tintwell/options.h"

#include <charconv>

#include "tools/tintwell/host_system.h"

namespace tw::host {
namespace {

// Largest count --threads accepts.
constexpr int kMaxThreads = 64;

// Splits at every comma and trims spaces, but not tabs, from each item. Empty items are kept so
// the caller can reject them. Example: "Width, ,Height" gives "Width", "" and "Height"; an empty
// text gives one empty item.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> items;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    // For the last item comma is npos, so comma - start wraps to a huge count and substr takes the
    // rest of the text.
    std::string item = text.substr(start, comma - start);
    const std::size_t first = item.find_first_not_of(' ');
    const std::size_t last = item.find_last_not_of(' ');
    items.push_back(first == std::string::npos ? std::string()
                                               : item.substr(first, last - first + 1));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return items;
}

bool ParseThreadCount(const std::string& text, int& threads) {
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, threads);
  // ptr == end rejects trailing characters such as "4x", and the range check rejects "0" and "65".
  // from_chars does not accept a leading "+" or leading spaces.
  return result.ec == std::errc() && result.ptr == end && threads >= 1 && threads <= kMaxThreads;
}

}  // namespace

std::optional<TOptions> ParseOptions(int argc, const char* const argv[], std::string& error) {
  TOptions options;
  bool onlyInputs = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An empty argument and a lone "-" count as inputs, not options.
    if (onlyInputs || arg.empty() || arg[0] != '-' || arg == "-") {
      options.inputs.push_back(arg);
      continue;
    }
    // "--name=value" and "--name value" are both accepted for options with a value.
    std::string name = arg;
    std::optional<std::string> value;
    // Only long options split at "=". "-f=x" stays whole and is reported as unknown. Flags given
    // as "--tsv=1" keep the value but never use it, and "--plugin=" yields an empty path.
    if (const std::size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    // Taking the next argument advances i, so the value is not also read as an input. The next
    // argument is taken even when it begins with "-".
    auto takeValue = [&]() -> std::optional<std::string> {
      if (value) return value;
      if (i + 1 < argc) return std::string(argv[++i]);
      error = "option " + name + " needs a value";
      return std::nullopt;
    };
    if (name == "--") {
      onlyInputs = true;
    } else if (name == "-h" || name == "--help") {
      options.help = true;
    } else if (name == "--tsv") {
      // When several format options are given, the last one wins.
      options.format = TOutputFormat::ofTsv;
    } else if (name == "--json") {
      options.format = TOutputFormat::ofJson;
    } else if (name == "--table") {
      options.format = TOutputFormat::ofTable;
    } else if (name == "--delay") {
      options.delay = true;
    } else if (name == "-r" || name == "--recursive") {
      options.recursive = true;
    } else if (name == "-a" || name == "--all") {
      options.allFiles = true;
    } else if (name == "--why") {
      options.why = true;
    } else if (name == "--list-fields") {
      options.listFields = true;
    } else if (name == "--cache-info") {
      options.cacheInfo = true;
    } else if (name == "--forget") {
      options.forget = true;
    } else if (name == "--plugin") {
      const auto path = takeValue();
      if (!path) return std::nullopt;
      options.pluginPath = *path;
    } else if (name == "--fields" || name == "-f") {
      const auto list = takeValue();
      if (!list) return std::nullopt;
      // Repeated --fields options append to one selection, in the order given.
      for (std::string& item : SplitList(*list)) {
        if (item.empty()) {
          error = "empty field name in --fields";
          return std::nullopt;
        }
        options.fieldSelection.push_back(std::move(item));
      }
    } else if (name == "--threads" || name == "-j") {
      const auto count = takeValue();
      if (!count) return std::nullopt;
      if (!ParseThreadCount(*count, options.threads)) {
        error = "--threads needs a number from 1 to " + std::to_string(kMaxThreads) + ", not '" +
                *count + "'";
        return std::nullopt;
      }
    } else {
      error = "unknown option " + arg;
      return std::nullopt;
    }
  }
  // These checks run after the loop, so the order of the options does not affect them.
  if (options.cacheInfo && options.forget) {
    error = "--cache-info and --forget go one at a time";
    return std::nullopt;
  }
  // --forget with no inputs is allowed and means every cached row.
  if (!options.help && !options.listFields && !options.cacheInfo && !options.forget &&
      options.inputs.empty()) {
    error = "no files given";
    return std::nullopt;
  }
  return options;
}

std::string UsageText(const std::string& program) {
  // The plugin name appears in both default locations, the same two that DefaultPluginPaths
  // returns.
  const std::string plugin = PluginFileName();
  return "Usage: " + program + R"( [OPTIONS] FILE|DIRECTORY...

Shows the image information fields of the Tintwell content plugin for each file,
asking the plugin exactly as a file manager does.

Directories are listed (sorted, one level) and the entries whose extension the
plugin serves are shown; files named on the command line are always asked.

Options:
  --plugin PATH      the plugin to load (default: )" + plugin + R"( next to this
                     program, then ../lib/tintwell/)" + plugin + R"()
  -f, --fields LIST  comma-separated field names or indexes to show (default: all)
  --table            aligned table (default)
  --tsv              tab-separated values with a header line
  --json             one JSON object per file, field names as keys
  --delay            ask with the delay-if-slow flag first, then again without it
  -j, --threads N    ask from N threads at once (output stays in input order)
  -r, --recursive    descend into subdirectories
  -a, --all          show every directory entry, not only the plugin's extensions
  --why              for each file, each empty field and why it is empty
  --list-fields      print the plugin's field table and exit
  --cache-info       print where the persistent field cache is, its rows and size
  --forget [PATH...] remove the cached rows of these files and of everything under
                     these folders (all rows when no path is given)
  -h, --help         show this help

The plugin remembers the fields of every picture it has read, until the file
changes, in a database in $TINTWELL_CACHE_DIR, else $XDG_CACHE_HOME/tintwell,
else ~/.cache/tintwell; TINTWELL_CACHE=off keeps everything in memory.

Values: an empty field prints as nothing (null in JSON), a delayed one as
"delayed". Exit status: 0 on success, 2 for a usage error, a plugin that cannot
be loaded, a missing file or an unknown field, 1 when the plugin misbehaved.
)";
}

}  // namespace tw::host
