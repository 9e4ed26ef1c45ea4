// Test helper: loading a library as a host does (dlopen on Linux, LoadLibraryW on Windows).
#pragma once

#include <string>

// The plugin's entry points use the host interface's stdcall convention, which only 32-bit
// Windows tells apart.
#if defined(_WIN32) && !defined(_WIN64)
#define TW_PLUGIN_CALL __stdcall
#else
#define TW_PLUGIN_CALL
#endif

namespace tw::test {

// nullptr and the system's reason in error on failure.
void* LoadLibraryFile(const std::string& path, std::string& error);
void* LibrarySymbol(void* library, const char* name);
// True when the library was closed cleanly.
bool FreeLibraryFile(void* library);

}  // namespace tw::test
