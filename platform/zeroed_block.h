// Large zero-filled blocks straight from the kernel. Blocks of several megabytes (a picture's
// pixels, a table of counts indexed by colour) ask for transparent huge pages: one fault then
// maps 2 MiB instead of 4 KiB, and random access into the block misses the TLB far less.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tw {

class TZeroedBlock {
 public:
  // A zeroed block of size bytes, or nullptr when it cannot be had. With hugePages a block of
  // 2 MiB or more asks for huge pages: worth it when most of the block will be touched.
  static std::unique_ptr<TZeroedBlock> Allocate(std::size_t size, bool hugePages = true);
  ~TZeroedBlock();
  TZeroedBlock(const TZeroedBlock&) = delete;
  TZeroedBlock& operator=(const TZeroedBlock&) = delete;

  std::uint8_t* Data() const { return fData; }
  std::size_t Size() const { return fSize; }

 private:
  TZeroedBlock(std::uint8_t* data, std::size_t size, std::size_t mapped)
      : fData(data), fSize(size), fMapped(mapped) {}

  std::uint8_t* fData;
  std::size_t fSize;
  std::size_t fMapped;  // bytes mapped, 0 when fData came from calloc
};

}  // namespace tw
