#include "platform/system_memory.h"

#include <windows.h>

namespace tw {

namespace {

uint64_t AskTotalPhysicalMemory() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof(status);
  if (!GlobalMemoryStatusEx(&status)) return 0;
  return status.ullTotalPhys;
}

}  // namespace

uint64_t TotalPhysicalMemory() {
  // Asked once: every bitmap wants it.
  static const uint64_t total = AskTotalPhysicalMemory();
  return total;
}

}  // namespace tw
