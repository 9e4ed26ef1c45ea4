/*
 * Opens a file by its UTF-8 path with POSIX calls, takes its size once at open, and reads it in
 * order from the descriptor's own offset, which SeekTo moves.
 */
#include "platform/file_handle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace tw {

TFileHandle::~TFileHandle() {
  close(fFd);
}

std::unique_ptr<TFileHandle> TFileHandle::OpenForReading(const std::string& utf8Path,
                                                         std::string& error) {
  // O_CLOEXEC keeps the descriptor out of any program this process starts.
  const int fd = open(utf8Path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    // When fstat itself fails, the zeroed info is not a directory, so fstat's errno is reported.
    error = S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : std::strerror(errno);
    close(fd);
    return nullptr;
  }
  return std::unique_ptr<TFileHandle>(new TFileHandle(fd, static_cast<int64_t>(info.st_size)));
}

int64_t TFileHandle::Read(void* buffer, int64_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  int64_t done = 0;
  // read may return fewer bytes than asked, so this loops: an interrupted call is retried, and end
  // of file or an error stops it with the bytes read so far.
  while (done < count) {
    const ssize_t n = read(fFd, out + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

int64_t TFileHandle::SeekTo(int64_t position) {
  const off_t result = lseek(fFd, static_cast<off_t>(position), SEEK_SET);
  return result < 0 ? -1 : static_cast<int64_t>(result);
}

std::string ExpandFileName(const std::string& utf8Path) {
  std::error_code ec;
  const auto absolute = std::filesystem::absolute(utf8Path, ec);
  return ec ? utf8Path : absolute.lexically_normal().string();
}

}  // namespace tw

namespace tw {

bool IsExistingRegularFile(const std::string& utf8Path) {
  struct stat info {};
  // An empty path gives false; anything that stats and is not a directory counts, devices and
  // pipes included.
  return !utf8Path.empty() && stat(utf8Path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

}  // namespace tw
