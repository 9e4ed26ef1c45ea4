// Which files the host asks about: the files named on the command line and the entries of
// the directories named there, grouped by the directory they live in.
#pragma once

#include <string>
#include <vector>

namespace tw::host {

struct TFileEntry {
  std::string display;   // the path as shown: as given, or directory argument + entry name
  std::string absolute;  // the path handed to the plugin
  bool missing = false;  // named on the command line but not there
};

// Files of one directory, in the order they are asked; the plugin hears of a new directory
// before each group.
struct TDirectoryGroup {
  std::string directory;  // absolute
  std::vector<TFileEntry> files;
};

// The extensions a detect string of the form EXT="JPG"|EXT="TIF"|... names. A detect string
// with any other term matches every file.
class TExtensionFilter {
 public:
  explicit TExtensionFilter(const std::string& detectString);
  bool Matches(const std::string& fileName) const;

 private:
  std::vector<std::string> fExtensions;  // upper case
  bool fAll = false;
};

struct TCollectOptions {
  bool recursive = false;
  bool allFiles = false;
};

// Expands the inputs in order. Problems (missing files, unreadable directories) are added to
// errors; a missing file is still listed so that it shows as a row without values.
std::vector<TDirectoryGroup> CollectFiles(const std::vector<std::string>& inputs,
                                          const TExtensionFilter& filter,
                                          const TCollectOptions& options,
                                          std::vector<std::string>& errors);

}  // namespace tw::host
