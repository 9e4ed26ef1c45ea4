/*
 * Opens files by their UTF-16 name through NativeFileName and reads them with pread, so Read's own
 * position and ReadAt calls never move the descriptor's offset; the size is fixed when the handle
 * is made.
 */
#include "platform/file_handle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/linux/native_file_name.h"

namespace tw {

TFileHandle::~TFileHandle() {
  close(static_cast<int>(fHandle));
}

std::unique_ptr<TFileHandle> TFileHandle::OpenForReading(std::u16string_view fileName,
                                                         std::string& error) {
  const std::string path = NativeFileName(fileName);
  // Without waiting: opening a pipe for reading would otherwise block until a writer came.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  // Only regular files hold pictures; pipes and devices could block or never end.
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    // A directory is reported as EISDIR; any other kind that is not a regular file is reported as
    // ENXIO.
    const int reason = S_ISDIR(info.st_mode) ? EISDIR : S_ISREG(info.st_mode) ? errno : ENXIO;
    error = std::strerror(reason);
    close(fd);
    return nullptr;
  }
  return std::unique_ptr<TFileHandle>(new TFileHandle(fd, static_cast<int64_t>(info.st_size)));
}

std::unique_ptr<TFileHandle> TFileHandle::OpenKnownRegularFile(std::u16string_view fileName,
                                                               int64_t size, std::string& error) {
  const std::string path = NativeFileName(fileName);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  // There is no stat here: a negative size is taken as 0, so the stream then reads the file as
  // empty.
  return std::unique_ptr<TFileHandle>(new TFileHandle(fd, std::max<int64_t>(size, 0)));
}

int64_t TFileHandle::Read(void* buffer, int64_t count) {
  const int64_t n = ReadAt(fPosition, buffer, count);
  // ReadAt never returns less than 0, so the position only moves forward.
  fPosition += n;
  return n;
}

int64_t TFileHandle::ReadAt(int64_t position, void* buffer, int64_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  int64_t done = 0;
  // pread may return fewer bytes than asked; each pass goes on at position + done, retries after
  // EINTR, and stops at end of file or on an error with the bytes read so far.
  while (done < count) {
    const ssize_t n = pread(static_cast<int>(fHandle), out + done, static_cast<size_t>(count - done),
                            static_cast<off_t>(position + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

std::string ExpandFileName(std::u16string_view fileName) {
  const std::string path = NativeFileName(fileName);
  std::error_code ec;
  const auto absolute = std::filesystem::absolute(path, ec);
  // lexically_normal drops . and .. by text alone, without following links; if absolute fails, the
  // native name is returned as it is.
  return ec ? path : absolute.lexically_normal().string();
}

}  // namespace tw

namespace tw {

bool IsExistingRegularFile(std::u16string_view fileName) {
  const std::string path = NativeFileName(fileName);
  struct stat info {};
  // Devices, pipes and sockets count too; only directories and names that stat cannot find give
  // false.
  return !path.empty() && stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

}  // namespace tw
