#include "platform/system_memory.h"

#include <unistd.h>

namespace tw {

namespace {

uint64_t AskTotalPhysicalMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

}  // namespace

uint64_t TotalPhysicalMemory() {
  // Asked once: the answer costs a system call, and every bitmap wants it.
  static const uint64_t total = AskTotalPhysicalMemory();
  return total;
}

}  // namespace tw
