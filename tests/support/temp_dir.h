// A fresh directory for a test's files under the system's temporary directory.
#pragma once

#include <filesystem>
#include <string>

namespace tw::test {

// Created empty (named after stem and the process), removed with everything in it by the
// destructor.
class TTempDir {
 public:
  explicit TTempDir(const std::string& stem);
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;
  const std::filesystem::path& Path() const { return fPath; }
  // The path of name inside the directory.
  std::string Path(const std::string& name) const { return (fPath / name).string(); }

 private:
  std::filesystem::path fPath;
};

// A new empty directory under the system's temporary directory, named after stem, the process
// and a counter; the caller removes it.
std::filesystem::path MakeUniqueTempDir(const std::string& stem);

}  // namespace tw::test
