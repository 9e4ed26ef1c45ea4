// The part of the pixel storage that is the same on every system: pixels in memory, in a
// zeroed block (the system's part of which lives in zeroed_block).
#include "platform/pixel_memory.h"

#include "platform/zeroed_block.h"

namespace tw {
namespace {

class THeapPixelMemory final : public TPixelMemory {
 public:
  explicit THeapPixelMemory(size_t size) : fBlock(TZeroedBlock::Allocate(size)) {
    if (!fBlock) return;
    fData = fBlock->Data();
    fSize = size;
  }

 private:
  std::unique_ptr<TZeroedBlock> fBlock;
};

}  // namespace

std::unique_ptr<TPixelMemory> TPixelMemory::InMemory(size_t size) {
  auto block = std::make_unique<THeapPixelMemory>(size);
  if (!block->Data()) return nullptr;
  return block;
}

}  // namespace tw
