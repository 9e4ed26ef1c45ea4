/*
 * Linux side of the host system interface: plugins load through dlopen, dlsym and dlclose, the
 * program folder comes from the /proc/self/exe link, and paths pass through as bytes. Stream
 * preparation has nothing to do here.
 */
#include "tools/tintwell/host_system.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <climits>

namespace tw::host {

const char* PluginFileName() {
  return "Tintwell.wdx";
}

void* OpenLibrary(const std::string& utf8Path, std::string& error) {
  // RTLD_NOW resolves every symbol at load time, so a plugin with unresolved dependencies fails
  // here and not at a later call.
  void* handle = dlopen(utf8Path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    error = reason != nullptr ? reason : "unknown error";
  }
  return handle;
}

void* LibrarySymbol(void* library, const char* name) {
  // Clears any earlier dlerror state before the lookup.
  dlerror();
  return dlsym(library, name);
}

void CloseLibrary(void* library) {
  dlclose(library);
}

std::filesystem::path ProgramFolder() {
  std::array<char, PATH_MAX> self{};
  // readlink writes no terminator; length alone bounds the string.
  const ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (length <= 0) return {};
  return std::filesystem::path(std::string(self.data(), static_cast<std::size_t>(length)))
      .parent_path();
}

// Linux paths are bytes; the host carries them unchanged.
std::filesystem::path PathFromUtf8(const std::string& utf8Path) {
  return std::filesystem::path(utf8Path);
}

std::string Utf8FromPath(const std::filesystem::path& path) {
  return path.string();
}

void PrepareStandardStreams() {}

bool StandardErrorIsTerminal() {
  return isatty(STDERR_FILENO) == 1;
}

}  // namespace tw::host
