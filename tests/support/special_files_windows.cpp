/*
 * On Windows, pipe names and file paths pass through wide-character calls after Wide converts them
 * from UTF-8. The pipe object owns the server handle of a named pipe and closes it when destroyed.
 */
#include <windows.h>

#include <filesystem>

#include "platform/utf.h"
#include "support/special_files.h"

namespace tw::test {
namespace {

// Widens each UTF-16 code unit into one wchar_t, which is 16 bits on Windows, so the units pass
// through unchanged.
std::wstring Wide(const std::string& utf8) {
  const std::u16string units = Utf8ToUtf16(utf8);
  return std::wstring(units.begin(), units.end());
}

}  // namespace

// The name uses the process id and only the last component of path. For example, C:\t\a.png in
// process 12 gives \\.\pipe\tintwell-12-a.png.
TNamedPipe::TNamedPipe(const std::string& path)
    : fPath("\\\\.\\pipe\\tintwell-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::filesystem::path(path).filename().string()) {
  const HANDLE server =
      CreateNamedPipeW(Wide(fPath).c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 4,
                       4096, 4096, 0, nullptr);
  fOk = server != INVALID_HANDLE_VALUE;
  if (fOk) fServer = reinterpret_cast<std::intptr_t>(server);
}

TNamedPipe::~TNamedPipe() {
  if (fOk) CloseHandle(reinterpret_cast<HANDLE>(fServer));
}

std::string NullDevicePath() {
  return "NUL";
}

bool SetLastWriteTime(const std::string& path, int64_t seconds, long nanoseconds) {
  const HANDLE file = CreateFileW(Wide(path).c_str(), FILE_WRITE_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // This is the offset between the FILETIME and Unix epochs in 100-nanosecond units. For example,
  // seconds 1 and nanoseconds 250 give 10,000,002 (250 / 100 truncates) plus this constant.
  constexpr int64_t kUnixEpochAsFileTime = 116'444'736'000'000'000;
  const auto units =
      static_cast<uint64_t>(seconds * 10'000'000 + nanoseconds / 100 + kUnixEpochAsFileTime);
  const FILETIME time{static_cast<DWORD>(units & 0xFFFFFFFFu), static_cast<DWORD>(units >> 32)};
  // Creation time is passed as null and left unchanged; the access time and the write time both
  // receive the value.
  const bool done = SetFileTime(file, nullptr, &time, &time) != 0;
  CloseHandle(file);
  return done;
}

}  // namespace tw::test
