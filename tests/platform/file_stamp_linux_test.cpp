// File time stamps as local date numbers, sizes, and the regular-file test. Linux only: it sets
// the time zone through TZ and makes links and FIFOs (file_stamp_windows_test.cpp sets file
// times with SetFileTime and checks the FILETIME key).
#include "platform/file_stamp.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/utf.h"

namespace {

using tw::EncodeDateTime;
using tw::LocalDateTime;

// Wrap the platform calls so tests can pass UTF-8 paths; they convert to UTF-16.
tw::TFileStamp ReadFileStamp(const std::string& path) {
  return tw::ReadFileStamp(tw::Utf8ToUtf16(path));
}
bool IsRegularFile(const std::string& path) {
  return tw::IsRegularFile(tw::Utf8ToUtf16(path));
}

// Sets TZ for the lifetime of the guard.
class TTimeZone {
 public:
  // Saves any previous TZ, then calls tzset so that the C library's local-time conversions use the
  // new zone at once.
  explicit TTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) fOld = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  // An empty saved value means TZ was unset before, so it is removed rather than set empty.
  ~TTimeZone() {
    if (fOld.empty()) {
      unsetenv("TZ");
    } else {
      setenv("TZ", fOld.c_str(), 1);
    }
    tzset();
  }
  // Copying would restore the zone twice.
  TTimeZone(const TTimeZone&) = delete;
  TTimeZone& operator=(const TTimeZone&) = delete;

 private:
  std::string fOld;
};

class TTempDir {
 public:
  // The process id keeps concurrent test processes out of each other's directory.
  TTempDir()
      : fPath(std::filesystem::temp_directory_path() / ("tw-stamp-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(fPath);
  }
  ~TTempDir() {
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ec;
    std::filesystem::remove_all(fPath, ec);
  }
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;
  std::string File(const std::string& name, std::size_t size) const {
    const std::string path = (fPath / name).string();
    std::ofstream(path, std::ios::binary) << std::string(size, 'x');
    return path;
  }
  std::string Path(const std::string& name) const { return (fPath / name).string(); }

 private:
  std::filesystem::path fPath;
};

// Day 0 is 1899-12-30 and the fraction is the time of day. 1900 is not a leap year, so 1900-03-01
// is 2 + 31 + 28 = 61. Before day 0, the time still counts away from zero: 1899-12-29 06:00 is -1
// - 0.25 = -1.25.
TEST(FileStamp, DateNumbersCountDaysFromTheEndOf1899) {
  struct TCase {
    int year, month, day, hour, minute, second, ms;
    double expected;
  };
  for (const TCase& c : {
           TCase{1899, 12, 30, 0, 0, 0, 0, 0.0},
           TCase{1900, 1, 1, 0, 0, 0, 0, 2.0},
           TCase{1900, 3, 1, 0, 0, 0, 0, 61.0},
           TCase{2000, 1, 1, 12, 0, 0, 0, 36526.5},
           TCase{2020, 9, 13, 6, 0, 0, 0, 44087.25},
           TCase{1970, 1, 1, 0, 0, 0, 0, 25569.0},
           TCase{1899, 12, 29, 6, 0, 0, 0, -1.25},
           TCase{2024, 2, 29, 23, 59, 59, 999, 45351.0 + 86'399'999.0 / 86'400'000.0},
       }) {
    EXPECT_DOUBLE_EQ(c.expected,
                     EncodeDateTime(c.year, c.month, c.day, c.hour, c.minute, c.second, c.ms))
        << c.year << "-" << c.month << "-" << c.day;
  }
}

TEST(FileStamp, LocalTimeFollowsTheTimeZoneAtMillisecondResolution) {
  // Nanoseconds are cut to milliseconds: 123,456,789 and 123,999,999 both give 123 ms, while
  // 124,000,000 gives 124 ms.
  const timespec time{1'600'000'000, 123'456'789};  // 2020-09-13 12:26:40.123 UTC
  const double utcExpected = EncodeDateTime(2020, 9, 13, 12, 26, 40, 123);
  {
    TTimeZone utc("UTC0");
    EXPECT_DOUBLE_EQ(utcExpected, LocalDateTime(time));
    EXPECT_EQ(LocalDateTime(time), LocalDateTime(timespec{time.tv_sec, 123'999'999}))
        << "below a millisecond makes no difference";
    EXPECT_NE(LocalDateTime(time), LocalDateTime(timespec{time.tv_sec, 124'000'000}));
  }
  {
    // In a POSIX TZ string a negative offset lies east of UTC, so 12:26 UTC reads as 14:26 local.
    TTimeZone east("XYZ-2");  // two hours ahead of UTC
    EXPECT_DOUBLE_EQ(EncodeDateTime(2020, 9, 13, 14, 26, 40, 123), LocalDateTime(time));
  }
}

TEST(FileStamp, StatOfFilesDirectoriesAndLinks) {
  TTempDir dir;
  const std::string file = dir.File("a.tif", 1234);
  const timespec times[2] = {{1'600'000'000, 500'000'000}, {1'600'000'000, 500'000'000}};
  // Sets both access and modification time to the same instant; the stamp's date is checked
  // against times[1], the modification time.
  ASSERT_EQ(0, utimensat(AT_FDCWD, file.c_str(), times, 0));

  const tw::TFileStamp stamp = ReadFileStamp(file);
  EXPECT_TRUE(stamp.Found);
  EXPECT_TRUE(stamp.IsRegular);
  EXPECT_EQ(1234, stamp.Size);
  EXPECT_EQ(LocalDateTime(times[1]), stamp.DateTime);
  EXPECT_GT(stamp.DateTime, 44000.0);
  // The time key keeps the nanoseconds the date number rounds away.
  EXPECT_EQ(1'600'000'000'500'000'000, stamp.TimeKey);

  const std::string link = dir.Path("link.tif");
  ASSERT_EQ(0, symlink(file.c_str(), link.c_str()));
  // The link is followed, so size and date are those of its target.
  const tw::TFileStamp linked = ReadFileStamp(link);
  EXPECT_TRUE(linked.Found);
  EXPECT_TRUE(linked.IsRegular);
  EXPECT_EQ(stamp.DateTime, linked.DateTime);
  EXPECT_EQ(1234, linked.Size);

  const std::string dangling = dir.Path("dangling.tif");
  ASSERT_EQ(0, symlink(dir.Path("nowhere").c_str(), dangling.c_str()));
  EXPECT_FALSE(ReadFileStamp(dangling).Found);
  EXPECT_FALSE(IsRegularFile(dangling));

  const std::string folder = dir.Path("folder.tif");
  std::filesystem::create_directory(folder);
  EXPECT_TRUE(ReadFileStamp(folder).Found);
  EXPECT_FALSE(ReadFileStamp(folder).IsRegular);
  EXPECT_FALSE(IsRegularFile(folder));

  // A FIFO is found but is not a regular file.
  const std::string fifo = dir.Path("pipe.tif");
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  EXPECT_TRUE(ReadFileStamp(fifo).Found);
  EXPECT_FALSE(IsRegularFile(fifo));

  EXPECT_FALSE(ReadFileStamp(dir.Path("missing.tif")).Found);
  EXPECT_FALSE(ReadFileStamp("").Found);
  EXPECT_TRUE(IsRegularFile(file));
}

}  // namespace
