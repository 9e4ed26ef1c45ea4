/*
 * Gives pixel memory backed by a temporary file under TMPDIR, or /tmp when that is unset or empty,
 * mapped shared. The file is extended with ftruncate, and the added bytes read as zeros.
 */
#include "platform/pixel_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <string>


namespace tw {
namespace {

class TMappedPixelMemory final : public TPixelMemory {
 public:
  explicit TMappedPixelMemory(size_t size) {
    const char* dir = std::getenv("TMPDIR");
    std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/IMGXXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return;
    // The name is removed at once; the mapping alone keeps the pages alive after the descriptor is
    // closed below.
    unlink(pattern.c_str());
    if (ftruncate(fd, static_cast<off_t>(size)) == 0) {
      void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
      if (p != MAP_FAILED) {
        fData = static_cast<uint8_t*>(p);
        fSize = size;
      }
    }
    close(fd);
  }
  ~TMappedPixelMemory() override {
    if (fData) munmap(fData, fSize);
  }
};

}  // namespace

std::unique_ptr<TPixelMemory> TPixelMemory::InTempFile(size_t size) {
  // mmap refuses a zero length, so an empty request goes to ordinary memory instead.
  if (size == 0) return InMemory(0);
  auto block = std::make_unique<TMappedPixelMemory>(size);
  if (!block->Data()) return nullptr;
  return block;
}

}  // namespace tw
