/*
 * TTempDir uses one fixed name per stem and process, clears any leftover before creating it, and
 * removes it without throwing on destruction. MakeUniqueTempDir adds a process-wide counter
 * instead and retries until it gets a new name.
 */
#include "support/temp_dir.h"

#include <unistd.h>

#include <atomic>
#include <stdexcept>

namespace tw::test {

TTempDir::TTempDir(const std::string& stem)
    : fPath(std::filesystem::temp_directory_path() / (stem + "-" + std::to_string(getpid()))) {
  std::filesystem::remove_all(fPath);
  std::filesystem::create_directories(fPath);
}

TTempDir::~TTempDir() {
  std::error_code ec;
  std::filesystem::remove_all(fPath, ec);
}

std::filesystem::path MakeUniqueTempDir(const std::string& stem) {
  static std::atomic<unsigned> counter{0};
  // create_directory returns false for an existing path, so the loop moves to the next counter
  // value. After 1000 attempts it throws.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        (stem + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    if (std::filesystem::create_directory(path)) return path;
  }
  throw std::runtime_error("cannot create a temporary directory for " + stem);
}

}  // namespace tw::test
