// The opt-in log of empty fields: with TINTWELL_LOG naming a file, every file whose fields
// come out empty adds one line "time<TAB>path<TAB>reason" to it. A person who sees an empty
// column in the file manager can read there why.
#pragma once

#include <cstdint>
#include <string>

#include "imageio/failure.h"

namespace tw {

// The log stops growing at this size: it is for looking into a few files, not for keeping.
constexpr uintmax_t kFailureLogLimit = 1024 * 1024;

// Appends the line for path unless TINTWELL_LOG is unset, this (path, reason) was already
// written, or the log has reached its limit. Never throws: a log that cannot be written is
// skipped.
void LogEmptyFields(const std::u16string& path, const TFailureStatus& why) noexcept;

// The line as written (without its newline); time is seconds since 1970 in UTC.
std::string FailureLogLine(int64_t time, const std::u16string& path, const TFailureStatus& why);

}  // namespace tw
