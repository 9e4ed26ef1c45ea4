// Zero-filled blocks of pixel memory: in ordinary memory or backed by a temporary file that is
// mapped into the address space. Both give zeroed bytes, so rows a reader never writes are black.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tw {

class TPixelMemory {
 public:
  virtual ~TPixelMemory() = default;
  uint8_t* Data() const { return fData; }
  size_t Size() const { return fSize; }

  // A zeroed block in memory, or nullptr when it cannot be had.
  static std::unique_ptr<TPixelMemory> InMemory(size_t size);
  // A zeroed block backed by a temporary file (removed at once, so nothing is left behind),
  // or nullptr when the file cannot be created or mapped.
  static std::unique_ptr<TPixelMemory> InTempFile(size_t size);

 protected:
  uint8_t* fData = nullptr;
  size_t fSize = 0;
};

}  // namespace tw
