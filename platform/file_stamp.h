// What the file system says about a path without opening it: whether it exists, its
// last-write time as a local date number, its size, and whether it is a regular file.
#pragma once

#include <cstdint>
#include <ctime>
#include <string_view>

namespace tw {

struct TFileStamp {
  bool Found = false;      // the path has a directory entry (files and directories alike)
  double DateTime = 0;     // last-write time, local, days since 1899-12-30 (see LocalDateTime)
  // The last-write time exactly as the file system keeps it (Linux: nanoseconds since
  // 1970; Windows: the FILETIME), so that writes closer together than a millisecond, or
  // on either side of a time-zone change, still tell apart.
  int64_t TimeKey = 0;
  int64_t Size = 0;        // bytes
  bool IsRegular = false;  // a regular file (links followed)
};

// Looks the file name (file_name.h) up without opening it, following links. A dangling link
// is not found.
TFileStamp ReadFileStamp(std::u16string_view fileName);

// True when the name is a regular file (links followed); directories, devices, pipes and
// sockets are not files the readers may open.
bool IsRegularFile(std::u16string_view fileName);

// The local time of `time` as days since 1899-12-30 with the time of day as the fraction,
// at millisecond resolution; days before that date count down while the fraction still
// counts the time of day. 0 when the time cannot be converted.
double LocalDateTime(const timespec& time);

// The same for a calendar date and time of day (no time-zone conversion).
double EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                      int millisecond);

}  // namespace tw
