/*
 * Loads libraries for tests through LoadLibraryW, taking UTF-8 paths.
 */
#include <windows.h>

#include "platform/utf.h"
#include "support/library_loader.h"

namespace tw::test {

void* LoadLibraryFile(const std::string& path, std::string& error) {
  const std::u16string units = Utf8ToUtf16(path);
  // Each UTF-16 unit is copied into a wchar_t, which is 16 bits on Windows, so the path reaches
  // LoadLibraryW unchanged.
  const HMODULE library = LoadLibraryW(std::wstring(units.begin(), units.end()).c_str());
  if (library == nullptr) error = "LoadLibraryW failed, error " + std::to_string(GetLastError());
  return reinterpret_cast<void*>(library);
}

void* LibrarySymbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

bool FreeLibraryFile(void* library) {
  return FreeLibrary(static_cast<HMODULE>(library)) != 0;
}

}  // namespace tw::test
