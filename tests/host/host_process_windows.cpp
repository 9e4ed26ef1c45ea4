/*
 * Starts a program on Windows with CreateProcessW. The command line is quoted so the C runtime
 * parses it back into the same arguments, and inheritable handles to NUL and to two output files
 * become the child's standard streams. It waits for the child without a timeout and returns its
 * exit code. Scratch directories are named from the process id and a counter, trying the next name
 * when one exists.
 */
#include <windows.h>

#include <atomic>
#include <stdexcept>

#include "host/host_process.h"
#include "platform/utf.h"

namespace tw::test {
namespace {

// Converts through UTF-16 code units; wchar_t is 16 bits on Windows, so each unit copies over
// unchanged.
std::wstring Wide(const std::string& utf8) {
  const std::u16string units = Utf8ToUtf16(utf8);
  return std::wstring(units.begin(), units.end());
}

// One argument as the C runtime's command-line parser reads it back.
std::wstring Quoted(const std::wstring& argument) {
  // Arguments without spaces, tabs or quotes pass as they are; an empty argument still needs
  // quotes, or it would vanish from the command line.
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos)
    return argument;
  std::wstring quoted = L"\"";
  // Backslashes are counted, not written, until the next character is known: before a quote they
  // are doubled and one more escapes the quote, so one backslash and a quote become three
  // backslashes and the quote; before any other character they stay as they are.
  size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted.push_back(c);
  }
  // Trailing backslashes are doubled so they do not escape the closing quote.
  quoted.append(backslashes * 2, L'\\');
  quoted.push_back(L'"');
  return quoted;
}

// The handles are made inheritable so that CreateProcessW, called with inheritance on, can hand
// them to the child; shared read and write access lets other handles open the same file.
HANDLE InheritableFile(const std::wstring& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

int RunCapturingOutput(const std::string& program, const std::vector<std::string>& args,
                       const std::filesystem::path& outPath, const std::filesystem::path& errPath) {
  std::wstring commandLine = Quoted(Wide(program));
  for (const std::string& arg : args) commandLine += L" " + Quoted(Wide(arg));
  const HANDLE input = InheritableFile(L"NUL", GENERIC_READ, OPEN_EXISTING);
  const HANDLE output = InheritableFile(outPath.wstring(), GENERIC_WRITE, CREATE_ALWAYS);
  const HANDLE error = InheritableFile(errPath.wstring(), GENERIC_WRITE, CREATE_ALWAYS);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = error;
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(Wide(program).c_str(), commandLine.data(), nullptr, nullptr,
                                      TRUE, 0, nullptr, nullptr, &startup, &process);
  // Once the process has started, the child holds its own inherited copies, so the parent closes
  // its handles whether or not the start succeeded.
  for (const HANDLE handle : {input, output, error})
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  if (!started) throw std::runtime_error("cannot start " + program);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  // If the exit code cannot be read, -1 is returned, the same value the Linux version gives for an
  // abnormal end.
  const BOOL known = GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return known ? static_cast<int>(status) : -1;
}

std::filesystem::path MakeScratchDirectory() {
  // The counter is shared by every call in the process and increments atomically, so two threads
  // never try the same name; create_directory returns false for an existing path, which moves on
  // to the next number, and the function gives up after 100 tries.
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("tintwell-host-" + std::to_string(GetCurrentProcessId()) + "-" +
         std::to_string(counter++));
    if (std::filesystem::create_directory(path)) return path;
  }
  throw std::runtime_error("cannot create a temp dir");
}

}  // namespace tw::test
