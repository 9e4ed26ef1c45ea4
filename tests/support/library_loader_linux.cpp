/*
 * Loads libraries for tests through dlopen.
 */
#include "support/library_loader.h"

#include <dlfcn.h>

namespace tw::test {

void* LoadLibraryFile(const std::string& path, std::string& error) {
  // RTLD_NOW resolves every symbol at load, so an unresolved import fails here; dlerror can still
  // return null, hence the fallback text.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* reason = dlerror();
    error = reason != nullptr ? reason : "dlopen failed";
  }
  return library;
}

void* LibrarySymbol(void* library, const char* name) {
  return dlsym(library, name);
}

bool FreeLibraryFile(void* library) {
  return dlclose(library) == 0;
}

}  // namespace tw::test
