// What the file system says about a path without opening it: whether it exists, its
// last-write time as a local date number, its size, and whether it is a regular file.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace tw {

struct TFileStamp {
  bool Found = false;      // the path has a directory entry (files and directories alike)
  double DateTime = 0;     // last-write time, local, days since 1899-12-30 (see LocalDateTime)
  int64_t Size = 0;        // bytes
  // The last-write time at the file system's full resolution, as the operating system keeps
  // it (nanoseconds since 1970 here): what a cache that outlives the process compares.
  int64_t TimeKey = 0;
  bool IsRegular = false;  // a regular file (links followed)
};

// Looks the path up with stat(), following links. A dangling link is not found.
TFileStamp ReadFileStamp(const std::string& utf8Path);

// True when the path names a regular file (links followed); directories, devices, pipes
// and sockets are not files the readers may open.
bool IsRegularFile(const std::string& utf8Path);

// The local time of `time` as days since 1899-12-30 with the time of day as the fraction,
// at millisecond resolution; days before that date count down while the fraction still
// counts the time of day. 0 when the time cannot be converted.
double LocalDateTime(const timespec& time);

// The same for a calendar date and time of day (no time-zone conversion).
double EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                      int millisecond);

}  // namespace tw
