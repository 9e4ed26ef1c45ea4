/*
 * Counts the open descriptors by listing /proc/self/fd, and reads the heap bytes in use from
 * glibc's mallinfo2.
 */
#include <malloc.h>

#include <filesystem>

#include "support/process_resources.h"

namespace tw::test {

std::size_t OpenHandleCount() {
  std::size_t n = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++n;
  }
  return n;
}

std::size_t HeapBytesInUse() {
  return mallinfo2().uordblks;
}

}  // namespace tw::test
