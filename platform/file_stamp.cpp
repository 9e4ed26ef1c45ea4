/*
 * Turns stat results into a TFileStamp; the last-write time becomes a local date number through
 * localtime_r and the civil-date arithmetic here.
 */
#include "platform/file_stamp.h"

#include <sys/stat.h>

namespace tw {

namespace {

constexpr double kMillisecondsPerDay = 86'400'000.0;

// Days from 1970-01-01 to the given proleptic Gregorian date.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  // The year is counted from March so the leap day comes last: for 1970-01-01 the year becomes
  // 1969, era 4, yearOfEra 369, dayOfYear 306, dayOfEra 135080, and 4·146097 + 135080 − 719468
  // gives 0.
  year -= month <= 2 ? 1 : 0;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

// 1899-12-30 counted from 1970-01-01.
const int64_t kDateNumberEpoch = DaysFromCivil(1899, 12, 30);

}  // namespace

double EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                      int millisecond) {
  // Example: 1899-12-29 12:00 gives days −1 and fraction 0.5, so the result is −1.5.
  const double days = static_cast<double>(DaysFromCivil(year, month, day) - kDateNumberEpoch);
  const double fraction =
      (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond) / kMillisecondsPerDay;
  // Before the epoch the day counts down but the time of day still moves away from midnight.
  return days >= 0 ? days + fraction : days - fraction;
}

double LocalDateTime(const timespec& time) {
  tm local{};
  if (localtime_r(&time.tv_sec, &local) == nullptr) return 0;
  const int millisecond = static_cast<int>(time.tv_nsec / 1'000'000);
  // tm_year counts from 1900 and tm_mon from 0; a leap second (tm_sec 60) is held at 59 so the
  // fraction stays below one day.
  return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                        local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec, millisecond);
}

TFileStamp ReadFileStamp(const std::string& utf8Path) {
  TFileStamp stamp;
  struct stat info {};
  // An empty name or a failed stat returns the default stamp: not found, with every field zero.
  if (utf8Path.empty() || stat(utf8Path.c_str(), &info) != 0) return stamp;
  stamp.Found = true;
  stamp.DateTime = LocalDateTime(info.st_mtim);
  stamp.Size = static_cast<int64_t>(info.st_size);
  stamp.TimeKey = static_cast<int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
  stamp.IsRegular = S_ISREG(info.st_mode);
  return stamp;
}

bool IsRegularFile(const std::string& utf8Path) {
  return ReadFileStamp(utf8Path).IsRegular;
}

}  // namespace tw
