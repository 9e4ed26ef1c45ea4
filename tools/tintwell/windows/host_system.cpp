/*
 * Windows implementations of the host's platform calls: loading the plugin DLL, finding the
 * program folder, converting between UTF-8 text and UTF-16 paths, and preparing the console
 * streams.
 */
#include "tools/tintwell/host_system.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "platform/utf.h"

namespace tw::host {
namespace {

std::wstring Wide(const std::string& utf8) {
  const std::u16string units = Utf8ToUtf16(utf8);
  // Each UTF-16 code unit is copied into a wchar_t, which is 16 bits on Windows, so no re-encoding
  // happens.
  return std::wstring(units.begin(), units.end());
}

std::string Utf8(const std::wstring& wide) {
  return Utf16ToUtf8(std::u16string(wide.begin(), wide.end()));
}

}  // namespace

const char* PluginFileName() {
  // A 64-bit build loads the 64-bit plugin file.
  return sizeof(void*) == 8 ? "Tintwell.wdx64" : "Tintwell.wdx";
}

void* OpenLibrary(const std::string& utf8Path, std::string& error) {
  const HMODULE module = LoadLibraryW(Wide(utf8Path).c_str());
  if (module == nullptr) {
    const DWORD code = GetLastError();
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                       FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = text != nullptr ? text : L"";
    if (text != nullptr) LocalFree(text);
    // System messages end with a line break, which is stripped so the error fits on one line; when
    // there is no message text, the numeric code is used instead.
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r'))
      message.pop_back();
    error = message.empty() ? "error " + std::to_string(code) : Utf8(message);
  }
  return reinterpret_cast<void*>(module);
}

void* LibrarySymbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseLibrary(void* library) {
  FreeLibrary(static_cast<HMODULE>(library));
}

std::filesystem::path ProgramFolder() {
  std::wstring self(MAX_PATH, L'\0');
  for (;;) {
    // When the buffer is too small, the name is truncated and the length equals the buffer size,
    // so the buffer doubles (260 to 520 characters) and the call repeats; a length of zero means
    // failure and gives an empty path.
    const DWORD length = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
    if (length == 0) return {};
    if (length < self.size()) {
      self.resize(length);
      return std::filesystem::path(self).parent_path();
    }
    self.resize(self.size() * 2);
  }
}

// The host's texts are UTF-8; Windows paths are UTF-16 (not the ANSI code page).
std::filesystem::path PathFromUtf8(const std::string& utf8Path) {
  return std::filesystem::path(Wide(utf8Path));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
  return Utf8(path.wstring());
}

void PrepareStandardStreams() {
  SetConsoleOutputCP(CP_UTF8);
  // Binary mode stops the C runtime from turning \n into \r\n and passes UTF-8 bytes through
  // unchanged.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

bool StandardErrorIsTerminal() {
  return _isatty(_fileno(stderr)) != 0;
}

}  // namespace tw::host
