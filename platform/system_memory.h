// Facts about the machine the plugin runs on.
#pragma once

#include <cstdint>

namespace tw {

// Total physical memory in bytes, or 0 when it cannot be determined.
uint64_t TotalPhysicalMemory();

}  // namespace tw
