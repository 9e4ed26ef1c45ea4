#include <malloc.h>
#include <windows.h>

#include "support/process_resources.h"

namespace tw::test {

std::size_t OpenHandleCount() {
  DWORD count = 0;
  GetProcessHandleCount(GetCurrentProcess(), &count);
  return count;
}

std::size_t HeapBytesInUse() {
  // The C runtime's malloc lives in its own heap; sum the blocks in use.
  const HANDLE heap = reinterpret_cast<HANDLE>(_get_heap_handle());
  std::size_t used = 0;
  if (!HeapLock(heap)) return 0;
  PROCESS_HEAP_ENTRY entry{};
  while (HeapWalk(heap, &entry))
    if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) used += entry.cbData;
  HeapUnlock(heap);
  return used;
}

}  // namespace tw::test
