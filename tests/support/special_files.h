// Test helper, one implementation per platform: things other than regular files that are
// named like pictures, and setting a file's last-write time.
#pragma once

#include <cstdint>
#include <string>

namespace tw::test {

// A pipe with no writer, named like the picture file at `path`. Linux: a FIFO at that path.
// Windows: a named pipe (\\.\pipe\..., named after the file) held open by this object.
class TNamedPipe {
 public:
  explicit TNamedPipe(const std::string& path);
  ~TNamedPipe();
  TNamedPipe(const TNamedPipe&) = delete;
  TNamedPipe& operator=(const TNamedPipe&) = delete;

  bool Ok() const { return fOk; }
  // The name under which the pipe is opened.
  const std::string& Path() const { return fPath; }

 private:
  std::string fPath;
  bool fOk = false;
  std::intptr_t fServer = -1;  // Windows: the pipe's server end
};

// A device that reads as empty: /dev/null, or NUL on Windows.
std::string NullDevicePath();

// Sets the file's last-write time to seconds + nanoseconds after 1970-01-01 UTC (Windows
// keeps 100-nanosecond units).
bool SetLastWriteTime(const std::string& path, int64_t seconds, long nanoseconds);

}  // namespace tw::test
