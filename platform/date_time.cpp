// Date numbers: days since 1899-12-30 with the time of day as the fraction. Shared by both
// platforms' file stamps.
#include "platform/file_stamp.h"

namespace tw {

namespace {

constexpr double kMillisecondsPerDay = 86'400'000.0;

// Days from 1970-01-01 to the given proleptic Gregorian date.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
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
  const double days = static_cast<double>(DaysFromCivil(year, month, day) - kDateNumberEpoch);
  const double fraction =
      (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond) / kMillisecondsPerDay;
  // Before the epoch the day counts down but the time of day still moves away from midnight.
  return days >= 0 ? days + fraction : days - fraction;
}

}  // namespace tw
