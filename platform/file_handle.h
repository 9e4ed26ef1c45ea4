// A file opened for reading by name: the operating system's side of the image file stream.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace tw {

class TFileHandle {
 public:
  ~TFileHandle();
  TFileHandle(const TFileHandle&) = delete;
  TFileHandle& operator=(const TFileHandle&) = delete;

  // Opens an existing regular file for reading (others may read and write it); pipes,
  // devices and folders are refused. On failure returns nullptr and the system's message
  // for the error in `error`.
  static std::unique_ptr<TFileHandle> OpenForReading(const std::string& utf8Path,
                                                     std::string& error);
  // The same for a file the caller has just found, by its own stat, to be a regular file of
  // size bytes: it is not asked again. A file replaced meanwhile reads short or fails (a pipe
  // or a folder cannot be read at a position), and the opening never waits.
  static std::unique_ptr<TFileHandle> OpenKnownRegularFile(const std::string& utf8Path,
                                                           int64_t size, std::string& error);
  int64_t Read(void* buffer, int64_t count);
  // Reads at an absolute position without moving the file position.
  int64_t ReadAt(int64_t position, void* buffer, int64_t count);
  int64_t Size() const { return fSize; }

 private:
  explicit TFileHandle(int fd, int64_t size) : fFd(fd), fSize(size) {}
  int fFd;
  int64_t fSize;
};

// The absolute form of a path, as a message should show it.
std::string ExpandFileName(const std::string& utf8Path);

}  // namespace tw

namespace tw {

// True when the path names an existing regular file (links followed; a directory is not).
bool IsExistingRegularFile(const std::string& utf8Path);

}  // namespace tw
