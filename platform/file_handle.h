// A file opened for reading by name: the operating system's side of the image file stream.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tw {

class TFileHandle {
 public:
  ~TFileHandle();
  TFileHandle(const TFileHandle&) = delete;
  TFileHandle& operator=(const TFileHandle&) = delete;

  // Opens an existing regular file for reading (others may read, write, rename and delete
  // it meanwhile); pipes, devices and folders are refused. On failure returns nullptr and
  // the system's message for the error in `error`. Names are the plugin's (file_name.h).
  static std::unique_ptr<TFileHandle> OpenForReading(std::u16string_view fileName,
                                                     std::string& error);
  // The same for a file the caller has just found, by its own stat, to be a regular file of
  // size bytes: it is not asked again. A file replaced meanwhile reads short or fails (a pipe
  // or a folder cannot be read at a position), and the opening never waits.
  static std::unique_ptr<TFileHandle> OpenKnownRegularFile(std::u16string_view fileName,
                                                           int64_t size, std::string& error);
  int64_t Read(void* buffer, int64_t count);
  // Reads at an absolute position without moving the file position.
  int64_t ReadAt(int64_t position, void* buffer, int64_t count);
  int64_t Size() const { return fSize; }

 private:
  // The system's handle: a file descriptor on Linux, a HANDLE on Windows.
  explicit TFileHandle(std::intptr_t handle, int64_t size) : fHandle(handle), fSize(size) {}
  std::intptr_t fHandle;
  int64_t fSize;
  int64_t fPosition = 0;  // where Read continues
};

// The absolute form of a file name as UTF-8, as a message should show it.
std::string ExpandFileName(std::u16string_view fileName);

}  // namespace tw

namespace tw {

// True when the name has a directory entry that is not a directory (links followed).
bool IsExistingRegularFile(std::u16string_view fileName);

}  // namespace tw
