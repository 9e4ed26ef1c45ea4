#include "support/temp_dir.h"

#include <unistd.h>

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

}  // namespace tw::test
