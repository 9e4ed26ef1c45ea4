/*
 * Reads a file's modification time, size and kind through stat on its native byte name. The
 * returned stamp keeps Found false when the name has no bytes or stat fails. LocalDateTime turns a
 * timespec into a local date number through localtime_r.
 */
#include "platform/file_stamp.h"

#include <sys/stat.h>

#include "platform/linux/native_file_name.h"

namespace tw {

double LocalDateTime(const timespec& time) {
  tm local{};
  if (localtime_r(&time.tv_sec, &local) == nullptr) return 0;
  const int millisecond = static_cast<int>(time.tv_nsec / 1'000'000);
  return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                        local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec, millisecond);
}

TFileStamp ReadFileStamp(std::u16string_view fileName) {
  TFileStamp stamp;
  const std::string path = NativeFileName(fileName);
  struct stat info {};
  if (path.empty() || stat(path.c_str(), &info) != 0) return stamp;
  stamp.Found = true;
  stamp.DateTime = LocalDateTime(info.st_mtim);
  // TimeKey counts nanoseconds since the Unix epoch, so two stamps compare exactly even when their
  // date numbers round alike.
  stamp.TimeKey = static_cast<int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
  stamp.Size = static_cast<int64_t>(info.st_size);
  stamp.IsRegular = S_ISREG(info.st_mode);
  return stamp;
}

bool IsRegularFile(std::u16string_view fileName) {
  return ReadFileStamp(fileName).IsRegular;
}

}  // namespace tw
