// Drives the plugin as a file manager does: loads Tintwell.wdx with dlopen and asks fields
// through ContentGetValueW, timing the requests in-process.
//   tw_bench_driver PLUGIN colour FILE   fields 5-11 of one picture, first request
//   tw_bench_driver PLUGIN fields FILE   all thirteen fields of one file, first request, with
//                                        the peak memory above what the loaded plugin held
//   tw_bench_driver PLUGIN params LIST   the first request of every listed file, for one of
//                                        fields 0-4 and 12 in turn (the one that reads it)
//   tw_bench_driver PLUGIN params-all LIST
//                                        fields 0-4 and 12 of every listed file, as a host
//                                        showing those six columns asks them
//   tw_bench_driver PLUGIN cached LIST [PASSES]
//                                        all thirteen fields of every file, answered from the
//                                        cache after one untimed pass that fills it; one
//                                        result line per timed pass
//   tw_bench_driver PLUGIN visit LIST [PASSES]
//                                        all thirteen fields of every file as a file manager
//                                        showing a folder asks them, timed pass by pass: the
//                                        first finds what this process has not seen, later
//                                        ones are answered from memory
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_common.h"

namespace {

using GetValueWFn = int (*)(const char16_t*, int, int, void*, int, int);

constexpr int kMaxLen = 2048;  // bytes, as a host passes its value buffer

// Benchmark paths are plain ASCII; anything else is refused rather than mangled.
bool ToUtf16(const std::string& path, std::u16string& wide) {
  wide.clear();
  for (const char c : path) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
    wide.push_back(static_cast<char16_t>(c));
  }
  return true;
}

std::vector<std::u16string> WidePaths(const std::vector<std::string>& paths) {
  std::vector<std::u16string> wide;
  wide.reserve(paths.size());
  for (const std::string& path : paths) {
    std::u16string w;
    if (ToUtf16(path, w)) wide.push_back(std::move(w));
  }
  return wide;
}

std::string NarrowText(const char16_t* text) {
  std::string out;
  for (; *text != 0; ++text) out.push_back(*text < 0x80 ? static_cast<char>(*text) : '?');
  return out;
}

int Colour(GetValueWFn getValue, const std::string& path) {
  std::u16string wide;
  if (!ToUtf16(path, wide)) return 2;
  alignas(8) char buffer[kMaxLen] = {};
  const long long rssBefore = tw::bench::PeakResidentBytes();
  const tw::bench::TStopwatch clock;
  int answered = 0;
  std::string code;
  for (int field = 5; field <= 11; ++field) {
    const int rc = getValue(wide.c_str(), field, 0, buffer, kMaxLen, 0);
    if (rc > 0) ++answered;
    if (field == 5 && rc == 11) code = NarrowText(reinterpret_cast<const char16_t*>(buffer));
  }
  const double seconds = clock.Seconds();
  const long long rssAfter = tw::bench::PeakResidentBytes();
  tw::bench::PrintResult(seconds, answered,
                         "\"color\": \"" + code + "\", \"peak_rss\": " + std::to_string(rssAfter) +
                             ", \"rss_growth\": " + std::to_string(rssAfter - rssBefore));
  return answered == 7 ? 0 : 1;
}

// Every field of a file that may well answer none: the cost of a file however it ends.
int Fields(GetValueWFn getValue, const std::string& path) {
  std::u16string wide;
  if (!ToUtf16(path, wide)) return 2;
  alignas(8) char buffer[kMaxLen] = {};
  const long long rssBefore = tw::bench::PeakResidentBytes();
  const tw::bench::TStopwatch clock;
  int answered = 0;
  for (int field = 0; field <= 12; ++field)
    if (getValue(wide.c_str(), field, 0, buffer, kMaxLen, 0) > 0) ++answered;
  const double seconds = clock.Seconds();
  const long long rssAfter = tw::bench::PeakResidentBytes();
  tw::bench::PrintResult(seconds, answered,
                         "\"peak_rss\": " + std::to_string(rssAfter) +
                             ", \"rss_growth\": " + std::to_string(rssAfter - rssBefore));
  return 0;
}

// The parameter fields, asked in the order of the plugin's field table.
constexpr int kParamFields[] = {0, 1, 2, 3, 4, 12};

int Params(GetValueWFn getValue, const std::vector<std::u16string>& paths, bool allFields) {
  alignas(8) char buffer[kMaxLen];
  long long answered = 0;
  size_t turn = 0;
  const tw::bench::TStopwatch clock;
  for (const std::u16string& path : paths) {
    if (allFields) {
      for (const int field : kParamFields)
        if (getValue(path.c_str(), field, 0, buffer, kMaxLen, 0) > 0 && field == 3) ++answered;
    } else {
      const int field = kParamFields[turn++ % std::size(kParamFields)];
      if (getValue(path.c_str(), field, 0, buffer, kMaxLen, 0) > 0) ++answered;
    }
  }
  const double seconds = clock.Seconds();
  tw::bench::PrintResult(seconds, static_cast<long long>(paths.size()),
                         "\"answered\": " + std::to_string(answered));
  return 0;
}

// All thirteen fields of every file, as a file manager showing the folder asks them: the
// number answered.
long long AskAllFields(GetValueWFn getValue, const std::vector<std::u16string>& paths) {
  alignas(8) char buffer[kMaxLen];
  long long answered = 0;
  for (const std::u16string& path : paths)
    for (int field = 0; field < 13; ++field)
      if (getValue(path.c_str(), field, 0, buffer, kMaxLen, 0) > 0) ++answered;
  return answered;
}

int Cached(GetValueWFn getValue, const std::vector<std::u16string>& paths, int passes) {
  const tw::bench::TStopwatch fill;
  const long long answeredFirst = AskAllFields(getValue, paths);
  const double fillSeconds = fill.Seconds();

  bool same = true;
  for (int pass = 0; pass < passes; ++pass) {
    const tw::bench::TStopwatch clock;
    const long long answered = AskAllFields(getValue, paths);
    const double seconds = clock.Seconds();
    tw::bench::PrintResult(seconds, static_cast<long long>(paths.size()) * 13,
                           "\"answered\": " + std::to_string(answered) +
                               ", \"answered_first\": " + std::to_string(answeredFirst) +
                               ", \"fill_seconds\": " + std::to_string(fillSeconds));
    same = same && answered == answeredFirst;
  }
  return same ? 0 : 1;
}

int Visit(GetValueWFn getValue, const std::vector<std::u16string>& paths, int passes) {
  for (int pass = 0; pass < passes; ++pass) {
    const tw::bench::TStopwatch clock;
    const long long answered = AskAllFields(getValue, paths);
    const double seconds = clock.Seconds();
    tw::bench::PrintResult(seconds, static_cast<long long>(paths.size()) * 13,
                           "\"pass\": " + std::to_string(pass) +
                               ", \"answered\": " + std::to_string(answered));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr,
                 "usage: %s PLUGIN colour|fields|params|params-all|cached|visit FILE_OR_LIST "
                 "[PASSES]\n",
                 argv[0]);
    return 2;
  }
  void* plugin = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (plugin == nullptr) {
    std::fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
    return 1;
  }
  auto getValue = reinterpret_cast<GetValueWFn>(dlsym(plugin, "ContentGetValueW"));
  if (getValue == nullptr) return 1;
  const std::string mode = argv[2];
  int rc = 2;
  if (mode == "colour") {
    rc = Colour(getValue, argv[3]);
  } else if (mode == "fields") {
    rc = Fields(getValue, argv[3]);
  } else if (mode == "params" || mode == "params-all" || mode == "cached" || mode == "visit") {
    const std::vector<std::u16string> paths = WidePaths(tw::bench::ReadPathList(argv[3]));
    const int passes = argc == 5 ? std::max(1, std::atoi(argv[4])) : 1;
    if (mode == "visit")
      rc = Visit(getValue, paths, passes);
    else
      rc = mode == "cached" ? Cached(getValue, paths, passes)
                            : Params(getValue, paths, mode == "params-all");
  }
  // The library stays loaded: unloading at exit is the host's business, not measured here.
  return rc;
}
