/*
 * Opens files for reading on Windows and reads them at given positions. Both openers share read,
 * write and delete access and refuse anything that is not a disk file, reporting failures as the
 * system's message text. OpenForReading also refuses directories and takes the size from the
 * handle. OpenKnownRegularFile takes the caller's size instead. Read keeps its own position and
 * reads through ReadAt. The file also expands names to full paths and tests whether a name exists
 * and is not a directory.
 */
#include "platform/file_handle.h"

#include <algorithm>

#include "platform/utf.h"
#include "platform/windows/wide_name.h"

namespace tw {
namespace {

HANDLE AsHandle(std::intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);
}

// Opened so that others may go on reading, writing, renaming and deleting the file: a file
// manager must never stand in the way of the user's own work on a picture.
HANDLE OpenShared(std::u16string_view fileName) {
  return CreateFileW(WideName(fileName).c_str(), GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Only files on a disk hold pictures: pipes, consoles and devices could block or never end.
bool IsDiskFile(HANDLE file) {
  if (GetFileType(file) != FILE_TYPE_DISK) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  return GetFileInformationByHandle(file, &info) != 0 &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// ReadFile takes a DWORD count, so larger requests are split into reads of at most 1 GiB.
constexpr DWORD kLargestRead = 1u << 30;

}  // namespace

TFileHandle::~TFileHandle() {
  // The handle is closed when the object is destroyed.
  CloseHandle(AsHandle(fHandle));
}

std::unique_ptr<TFileHandle> TFileHandle::OpenForReading(std::u16string_view fileName,
                                                         std::string& error) {
  const HANDLE file = OpenShared(fileName);
  if (file == INVALID_HANDLE_VALUE) {
    error = SystemMessage(GetLastError());
    return nullptr;
  }
  LARGE_INTEGER size{};
  // GetFileSizeEx supplies the size in bytes.
  if (!IsDiskFile(file) || !GetFileSizeEx(file, &size)) {
    error = SystemMessage(ERROR_BAD_FILE_TYPE);
    CloseHandle(file);
    return nullptr;
  }
  return std::unique_ptr<TFileHandle>(
      new TFileHandle(reinterpret_cast<std::intptr_t>(file), size.QuadPart));
}

std::unique_ptr<TFileHandle> TFileHandle::OpenKnownRegularFile(std::u16string_view fileName,
                                                               int64_t size, std::string& error) {
  const HANDLE file = OpenShared(fileName);
  if (file == INVALID_HANDLE_VALUE) {
    error = SystemMessage(GetLastError());
    return nullptr;
  }
  // Asking the handle costs no wait; something other than a file put there meanwhile is
  // refused rather than read.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    error = SystemMessage(ERROR_BAD_FILE_TYPE);
    CloseHandle(file);
    return nullptr;
  }
  return std::unique_ptr<TFileHandle>(
      new TFileHandle(reinterpret_cast<std::intptr_t>(file), std::max<int64_t>(size, 0)));
}

int64_t TFileHandle::Read(void* buffer, int64_t count) {
  // The position advances only by the bytes actually read, so a short read near the end leaves it
  // at the end of the file.
  const int64_t n = ReadAt(fPosition, buffer, count);
  fPosition += n;
  return n;
}

int64_t TFileHandle::ReadAt(int64_t position, void* buffer, int64_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  int64_t done = 0;
  while (done < count) {
    OVERLAPPED at{};
    // Each pass gives ReadFile the absolute offset, so the handle's own file pointer plays no
    // part. For example, offset 0x1'0000'0010 becomes Offset 0x10 and OffsetHigh 1.
    const auto offset = static_cast<uint64_t>(position + done);
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    const auto chunk = static_cast<DWORD>(std::min<int64_t>(count - done, kLargestRead));
    DWORD n = 0;
    // n == 0 means end of file. A failure and end of file both stop the loop, so the caller sees
    // only a count shorter than asked.
    if (!ReadFile(AsHandle(fHandle), out + done, chunk, &n, &at) || n == 0) break;
    done += n;
  }
  return done;
}

std::string ExpandFileName(std::u16string_view fileName) {
  const std::wstring wide = WideName(fileName);
  // Called with no buffer, this returns the length needed including the terminator.
  const DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (length == 0) return Utf16ToUtf8(fileName);
  std::wstring full(length, L'\0');
  const DWORD written = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
  // When the name cannot be expanded, the given name is returned, converted to UTF-8.
  if (written == 0 || written >= length) return Utf16ToUtf8(fileName);
  full.resize(written);
  return Utf16ToUtf8(std::u16string(full.begin(), full.end()));
}

bool IsExistingRegularFile(std::u16string_view fileName) {
  // An empty name is answered false without asking the system.
  if (fileName.empty()) return false;
  const DWORD attributes = GetFileAttributesW(WideName(fileName).c_str());
  // Only directories are excluded: any other attribute still counts as a file here.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace tw
