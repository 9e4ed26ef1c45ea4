// Test helper, one implementation per platform: what the test process holds right now.
#pragma once

#include <cstddef>

namespace tw::test {

// Open file descriptors (Linux) or kernel handles (Windows) of this process.
std::size_t OpenHandleCount();
// Bytes of the C runtime's heap in use.
std::size_t HeapBytesInUse();

}  // namespace tw::test
