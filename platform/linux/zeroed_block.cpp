#include "platform/zeroed_block.h"

#include <sys/mman.h>

#include <cstdlib>

namespace tw {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t RoundUp(std::size_t size, std::size_t unit) {
  return (size + unit - 1) / unit * unit;
}

}  // namespace

std::unique_ptr<TZeroedBlock> TZeroedBlock::Allocate(std::size_t size, bool hugePages) {
  if (size < kHugePage || !hugePages) {
    auto* data = static_cast<std::uint8_t*>(std::calloc(size ? size : 1, 1));
    if (!data) return nullptr;
    return std::unique_ptr<TZeroedBlock>(new TZeroedBlock(data, size, 0));
  }
  if (size > SIZE_MAX - 2 * kHugePage) return nullptr;
  // Map one huge page more than needed so that the block can start on a huge-page boundary;
  // the kernel only backs aligned 2 MiB ranges with huge pages.
  const std::size_t mapped = RoundUp(size, kHugePage) + kHugePage;
  void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  auto* start = static_cast<std::uint8_t*>(raw);
  const std::size_t skip = RoundUp(reinterpret_cast<std::uintptr_t>(start), kHugePage) -
                           reinterpret_cast<std::uintptr_t>(start);
  if (skip) munmap(start, skip);
  const std::size_t kept = mapped - skip;
  const std::size_t tail = kept - RoundUp(size, kHugePage);
  if (tail) munmap(start + skip + RoundUp(size, kHugePage), tail);
  std::uint8_t* data = start + skip;
  const std::size_t length = RoundUp(size, kHugePage);
  // Only advice: without huge pages the block still works with ordinary pages.
  madvise(data, length, MADV_HUGEPAGE);
  return std::unique_ptr<TZeroedBlock>(new TZeroedBlock(data, size, length));
}

TZeroedBlock::~TZeroedBlock() {
  if (fMapped)
    munmap(fData, fMapped);
  else
    std::free(fData);
}

}  // namespace tw
