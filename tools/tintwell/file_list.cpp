/*
 * Expands the command-line inputs into per-directory groups of files. CollectFiles takes the
 * inputs in order: directories go to AddDirectory and everything else to AddFile. TExtensionFilter
 * decides which directory entries are kept. Each entry holds both the path as shown and a
 * normalised absolute path built from it. Problems are collected as text in errors instead of
 * stopping the walk.
 */
#include "tools/tintwell/file_list.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "tools/tintwell/host_system.h"

namespace fs = std::filesystem;

namespace tw::host {
namespace {

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string AbsolutePath(const std::string& path) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(PathFromUtf8(path), ec);
  // If the path cannot be made absolute, the given text is used unchanged.
  return ec ? path : Utf8FromPath(absolute.lexically_normal());
}

std::string JoinDisplay(const std::string& directory, const std::string& name) {
  constexpr char kSeparator = static_cast<char>(fs::path::preferred_separator);
  // Avoids a doubled separator: "photos/" and "a.jpg" give "photos/a.jpg".
  if (directory.empty() || directory.back() == '/' || directory.back() == kSeparator)
    return directory + name;
  return directory + kSeparator + name;
}

void AddFile(std::vector<TDirectoryGroup>& groups, TFileEntry entry) {
  const std::string directory = Utf8FromPath(PathFromUtf8(entry.absolute).parent_path());
  // Only consecutive files with the same parent share a group. A file from an earlier directory
  // named later opens a new group.
  if (groups.empty() || groups.back().directory != directory)
    groups.push_back(TDirectoryGroup{directory, {}});
  groups.back().files.push_back(std::move(entry));
}

void AddDirectory(std::vector<TDirectoryGroup>& groups, const std::string& display,
                  const TExtensionFilter& filter, const TCollectOptions& options,
                  std::vector<std::string>& errors) {
  std::error_code ec;
  std::vector<std::string> names;
  for (fs::directory_iterator it(PathFromUtf8(display), ec), end; !ec && it != end;
       it.increment(ec))
    names.push_back(Utf8FromPath(it->path().filename()));
  // On a read error, the names gathered so far are discarded, and the directory adds no group.
  if (ec) {
    errors.push_back("cannot read directory " + display + ": " + ec.message());
    return;
  }
  // Directory iteration order is unspecified, so names are sorted by their UTF-8 bytes.
  std::sort(names.begin(), names.end());

  // The directory's own files form one group, even when it has none to show.
  const std::string absolute = AbsolutePath(display);
  groups.push_back(TDirectoryGroup{absolute, {}});
  std::vector<std::string> subdirectories;
  for (const std::string& name : names) {
    const std::string path = JoinDisplay(display, name);
    const fs::file_status status = fs::status(PathFromUtf8(path), ec);  // links followed
    if (fs::is_directory(status)) {
      // Linked directories are not entered: they could lead back up the tree.
      if (options.recursive && !fs::is_symlink(fs::symlink_status(PathFromUtf8(path), ec)))
        subdirectories.push_back(path);
      continue;
    }
    if (options.allFiles || filter.Matches(name))
      groups.back().files.push_back(TFileEntry{path, JoinDisplay(absolute, name), false});
  }
  // Empty groups are dropped. Subdirectories are walked afterwards, depth first in sorted order,
  // so a directory's files always come before its subdirectories' groups.
  if (groups.back().files.empty()) groups.pop_back();
  for (const std::string& sub : subdirectories) AddDirectory(groups, sub, filter, options, errors);
}

}  // namespace

TExtensionFilter::TExtensionFilter(const std::string& detectString) {
  std::size_t start = 0;
  for (;;) {
    // An empty detect string yields one empty term, which fails the EXT test and so sets fAll.
    const std::size_t bar = detectString.find('|', start);
    const std::string term = detectString.substr(start, bar - start);
    const std::string prefix = "EXT=\"";
    // A term counts only if it starts with EXT=" in any case and its only other quote is the last
    // character; EXT="jpg" stores JPG.
    if (term.size() > prefix.size() && Upper(term.substr(0, prefix.size())) == prefix &&
        term.back() == '"' && term.find('"', prefix.size()) == term.size() - 1) {
      fExtensions.push_back(Upper(term.substr(prefix.size(), term.size() - prefix.size() - 1)));
    } else {
      fAll = true;  // a term this host does not evaluate: ask about everything
    }
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
}

bool TExtensionFilter::Matches(const std::string& fileName) const {
  if (fAll) return true;
  const std::size_t dot = fileName.rfind('.');
  // A name with no dot, or only a leading one such as .profile, has no extension; a.tar.gz is
  // checked as GZ.
  if (dot == std::string::npos || dot == 0) return false;
  const std::string extension = Upper(fileName.substr(dot + 1));
  return std::find(fExtensions.begin(), fExtensions.end(), extension) != fExtensions.end();
}

std::vector<TDirectoryGroup> CollectFiles(const std::vector<std::string>& inputs,
                                          const TExtensionFilter& filter,
                                          const TCollectOptions& options,
                                          std::vector<std::string>& errors) {
  std::vector<TDirectoryGroup> groups;
  for (const std::string& input : inputs) {
    std::error_code ec;
    const fs::file_status status = fs::status(PathFromUtf8(input), ec);
    if (fs::is_directory(status)) {
      AddDirectory(groups, input, filter, options, errors);
      continue;
    }
    // Anything that is not a directory, including a path whose status cannot be read, is added as
    // a single file.
    const bool missing = !fs::exists(status);
    if (missing) errors.push_back("no such file: " + input);
    AddFile(groups, TFileEntry{input, AbsolutePath(input), missing});
  }
  return groups;
}

}  // namespace tw::host
