/*
 * Writes the opt-in failure log. LogEmptyFields checks the environment variable and the status,
 * then, under one lock, skips (path, reason) pairs already written and logs that have reached
 * kFailureLogLimit. It appends the line that FailureLogLine builds and only then remembers the
 * pair. UtcTime turns seconds since 1970 into the line's time stamp using the std::chrono calendar
 * types.
 */
#include "plugin/failure_log.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <utility>

#include "platform/utf.h"

namespace tw {
namespace {

// Beyond this many remembered (path, reason) pairs the memory starts afresh: a repeat line
// now and then costs less than a set that grows with every file ever shown.
constexpr size_t kRememberedLimit = 4096;

std::mutex& LogLock() {
  static std::mutex lock;
  return lock;
}

std::set<std::pair<std::u16string, std::string>>& Written() {
  static std::set<std::pair<std::u16string, std::string>> written;
  return written;
}

// Keeps only the last two decimal digits: 7 gives "07" and 123 gives "23".
std::string TwoDigits(unsigned value) {
  return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

// "2024-05-01T12:34:56Z"
std::string UtcTime(int64_t seconds) {
  using namespace std::chrono;
  const sys_seconds when{std::chrono::seconds(seconds)};
  // Flooring to whole days and subtracting leaves the time of day, which hh_mm_ss splits into
  // hours, minutes and seconds; floor also puts times before 1970 on the right day.
  const sys_days day = floor<days>(when);
  const year_month_day date(day);
  const hh_mm_ss<std::chrono::seconds> time(when - day);
  return std::to_string(static_cast<int>(date.year())) + "-" +
         TwoDigits(static_cast<unsigned>(date.month())) + "-" +
         TwoDigits(static_cast<unsigned>(date.day())) + "T" +
         TwoDigits(static_cast<unsigned>(time.hours().count())) + ":" +
         TwoDigits(static_cast<unsigned>(time.minutes().count())) + ":" +
         TwoDigits(static_cast<unsigned>(time.seconds().count())) + "Z";
}

}  // namespace

std::string FailureLogLine(int64_t time, const std::u16string& path, const TFailureStatus& why) {
  return UtcTime(time) + "\t" + Utf16ToUtf8(path) + "\t" + why.Text();
}

void LogEmptyFields(const std::u16string& path, const TFailureStatus& why) noexcept {
  try {
    const char* logPath = std::getenv("TINTWELL_LOG");
    if (logPath == nullptr || logPath[0] == '\0' || !why.Failed()) return;
    std::lock_guard guard(LogLock());
    auto& written = Written();
    auto key = std::make_pair(path, why.Text());
    if (written.contains(key)) return;
    std::error_code error;
    // A log that does not exist yet sets error, so the size check is skipped and the append
    // creates the file.
    const uintmax_t size = std::filesystem::file_size(logPath, error);
    if (!error && size >= kFailureLogLimit) return;
    std::ofstream log(logPath, std::ios::app | std::ios::binary);
    if (!log) return;
    const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    log << FailureLogLine(now, path, why) << '\n';
    log.flush();
    // The pair is remembered only once the line has left the stream without error, so a failed
    // write is tried again by a later request.
    if (!log) return;
    // Clearing the whole set bounds its memory, at the cost of possibly writing some lines a
    // second time.
    if (written.size() >= kRememberedLimit) written.clear();
    written.insert(std::move(key));
  } catch (...) {
    // The log is a help, never a reason for a request to fail.
  }
}

}  // namespace tw
