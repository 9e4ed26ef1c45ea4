/*
 * Reads a file's last-write time, size and kind on Windows with one attribute query. Times become
 * local date numbers through the system's file-time functions. LocalDateTime first maps a Unix
 * timespec onto the FILETIME scale, so both kinds of time go through the same conversion.
 */
#include "platform/file_stamp.h"

#include "platform/windows/wide_name.h"

namespace tw {
namespace {

// 100-nanosecond intervals from 1601-01-01 to 1970-01-01.
constexpr int64_t kUnixEpochAsFileTime = 116'444'736'000'000'000;

FILETIME AsFileTime(int64_t value) {
  const auto bits = static_cast<uint64_t>(value);
  // The 64-bit count is split into the low and high 32-bit halves FILETIME stores.
  return FILETIME{static_cast<DWORD>(bits & 0xFFFFFFFFu), static_cast<DWORD>(bits >> 32)};
}

int64_t FromFileTime(const FILETIME& time) {
  return static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) |
                              time.dwLowDateTime);
}

// The local time of a FILETIME as a date number (the system's file-time to local-time
// conversion, with the time-zone offset in force now).
double LocalDateTimeOfFileTime(const FILETIME& time) {
  FILETIME local{};
  SYSTEMTIME parts{};
  if (!FileTimeToLocalFileTime(&time, &local) || !FileTimeToSystemTime(&local, &parts)) return 0;
  return EncodeDateTime(parts.wYear, parts.wMonth, parts.wDay, parts.wHour, parts.wMinute,
                        parts.wSecond, parts.wMilliseconds);
}

}  // namespace

double LocalDateTime(const timespec& time) {
  // For example, tv_sec 1 with tv_nsec 250 gives 10'000'000 + 2 + kUnixEpochAsFileTime. The
  // remainder below 100 ns is dropped.
  const int64_t fileTime = static_cast<int64_t>(time.tv_sec) * 10'000'000 +
                           time.tv_nsec / 100 + kUnixEpochAsFileTime;
  // Times before 1601 have no FILETIME and give 0.
  if (fileTime < 0) return 0;
  return LocalDateTimeOfFileTime(AsFileTime(fileTime));
}

TFileStamp ReadFileStamp(std::u16string_view fileName) {
  TFileStamp stamp;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (fileName.empty() ||
      !GetFileAttributesExW(WideName(fileName).c_str(), GetFileExInfoStandard, &data)) {
    return stamp;
  }
  stamp.Found = true;
  stamp.DateTime = LocalDateTimeOfFileTime(data.ftLastWriteTime);
  // TimeKey here counts 100-nanosecond intervals since 1601, straight from the file system.
  stamp.TimeKey = FromFileTime(data.ftLastWriteTime);
  stamp.Size = static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) |
                                    data.nFileSizeLow);
  // A file counts as regular when it is neither a directory nor a device; other attributes such as
  // hidden do not matter.
  stamp.IsRegular =
      (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
  return stamp;
}

bool IsRegularFile(std::u16string_view fileName) {
  return ReadFileStamp(fileName).IsRegular;
}

}  // namespace tw
