#include "platform/zeroed_block.h"

#include <windows.h>

#include <cstdlib>

namespace tw {
namespace {

// From this size on a block comes straight from the system's pages, which are zero already
// and go back to the system when freed.
constexpr std::size_t kPagesFrom = std::size_t{2} << 20;

}  // namespace

std::unique_ptr<TZeroedBlock> TZeroedBlock::Allocate(std::size_t size, bool /*hugePages*/) {
  // Large pages need a privilege ordinary users lack: every block uses ordinary pages.
  if (size < kPagesFrom) {
    auto* data = static_cast<std::uint8_t*>(std::calloc(size ? size : 1, 1));
    if (!data) return nullptr;
    return std::unique_ptr<TZeroedBlock>(new TZeroedBlock(data, size, 0));
  }
  void* pages = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (pages == nullptr) return nullptr;
  return std::unique_ptr<TZeroedBlock>(
      new TZeroedBlock(static_cast<std::uint8_t*>(pages), size, size));
}

TZeroedBlock::~TZeroedBlock() {
  if (fMapped)
    VirtualFree(fData, 0, MEM_RELEASE);
  else
    std::free(fData);
}

}  // namespace tw
