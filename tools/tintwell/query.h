// Asking the plugin for the chosen fields of every file, the way a file manager fills its
// columns: a new-directory notice per directory, optionally delayed fields asked twice, and
// several asking threads.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "tools/tintwell/field_value.h"
#include "tools/tintwell/file_list.h"
#include "tools/tintwell/plugin_library.h"

namespace tw::host {

struct TFileAnswers {
  std::vector<TFieldValue> values;  // one per asked field, in the order asked
  bool overrun = false;             // the plugin wrote past the value buffer
};

struct TQuerySettings {
  bool delay = false;  // ask with the delay-if-slow flag first, then again without it
  int threads = 1;
};

// Answers for every file of every group, in the groups' order. progress is called (from any
// asking thread, one call at a time) after each file.
std::vector<TFileAnswers> QueryFiles(const TPluginLibrary& plugin,
                                     const std::vector<TDirectoryGroup>& groups,
                                     const std::vector<TFieldInfo>& fields,
                                     const TQuerySettings& settings,
                                     const std::function<void()>& progress);

}  // namespace tw::host
