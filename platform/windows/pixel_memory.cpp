/*
 * Gives pixel memory backed by a temporary file that is mapped whole into memory. The constructor
 * creates a unique file in the temp folder, makes a mapping of the requested size, and maps a view
 * of it. On any failure it stops with Data() null. The destructor releases whichever of view,
 * mapping and file exist, in that order.
 */
#include "platform/pixel_memory.h"

#include <string>

#include "platform/windows/wide_name.h"

namespace tw {
namespace {

// A temporary file that the system deletes when its last handle closes (also when the
// process dies), mapped whole; a new file's bytes read as zeros.
class TMappedPixelMemory final : public TPixelMemory {
 public:
  explicit TMappedPixelMemory(size_t size) {
    wchar_t folder[MAX_PATH + 1] = {};
    wchar_t name[MAX_PATH + 1] = {};
    // GetTempFileNameW with 0 as its number creates an empty file under the name it picks, which
    // is why the name is deleted when opening fails below.
    if (GetTempPathW(MAX_PATH + 1, folder) == 0 || GetTempFileNameW(folder, L"IMG", 0, name) == 0)
      return;
    // CREATE_ALWAYS reopens the empty file just created, now marked for deletion when its last
    // handle closes.
    fFile =
        CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (fFile == INVALID_HANDLE_VALUE) {
      DeleteFileW(name);
      return;
    }
    const auto bytes = static_cast<uint64_t>(size);
    // A mapping larger than the file extends the file; the 64-bit size is passed as high and low
    // DWORDs.
    fMapping = CreateFileMappingW(fFile, nullptr, PAGE_READWRITE, static_cast<DWORD>(bytes >> 32),
                                  static_cast<DWORD>(bytes & 0xFFFFFFFFu), nullptr);
    if (fMapping == nullptr) return;
    void* view = MapViewOfFile(fMapping, FILE_MAP_ALL_ACCESS, 0, 0, size);
    if (view == nullptr) return;
    fData = static_cast<uint8_t*>(view);
    fSize = size;
  }
  ~TMappedPixelMemory() override {
    if (fData) UnmapViewOfFile(fData);
    if (fMapping) CloseHandle(fMapping);
    if (fFile != INVALID_HANDLE_VALUE) CloseHandle(fFile);
  }
  TMappedPixelMemory(const TMappedPixelMemory&) = delete;
  TMappedPixelMemory& operator=(const TMappedPixelMemory&) = delete;

 private:
  HANDLE fFile = INVALID_HANDLE_VALUE;
  HANDLE fMapping = nullptr;
};

}  // namespace

std::unique_ptr<TPixelMemory> TPixelMemory::InTempFile(size_t size) {
  // A mapping of an empty file cannot be made, so a zero size goes to ordinary memory.
  if (size == 0) return InMemory(0);
  auto block = std::make_unique<TMappedPixelMemory>(size);
  if (!block->Data()) return nullptr;
  return block;
}

}  // namespace tw
