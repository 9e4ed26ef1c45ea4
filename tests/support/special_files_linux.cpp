/*
 * On Linux the pipe is a FIFO created at the given path with mode 0600, and it is unlinked only if
 * it was created. The last-write time is set together with the access time through utimensat.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/special_files.h"

namespace tw::test {

TNamedPipe::TNamedPipe(const std::string& path) : fPath(path) {
  fOk = mkfifo(path.c_str(), 0600) == 0;
}

TNamedPipe::~TNamedPipe() {
  if (fOk) unlink(fPath.c_str());
}

std::string NullDevicePath() {
  return "/dev/null";
}

bool SetLastWriteTime(const std::string& path, int64_t seconds, long nanoseconds) {
  const timespec times[2] = {{static_cast<time_t>(seconds), nanoseconds},
                             {static_cast<time_t>(seconds), nanoseconds}};
  return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

}  // namespace tw::test
