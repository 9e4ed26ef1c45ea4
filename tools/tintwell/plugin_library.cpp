/*
 * Loads the content plugin and gets it ready for use. Open checks that the file exists, loads it,
 * resolves all seven exports by name and reads the field table once; from then on the object owns
 * the library handle. The destructor calls the plugin's unloading export only when resolution
 * succeeded, then closes the handle. DefaultPluginPaths lists where the host looks when no path is
 * given.
 */
#include "tools/tintwell/plugin_library.h"

#include <array>
#include <cstring>
#include <filesystem>

#include "tools/tintwell/host_system.h"

namespace tw::host {
namespace {

constexpr int kNameBufferSize = 256;
// A plugin that never says "no more fields" must not keep the host asking forever.
constexpr int kMaxFields = 1000;

// On a missing export, error names it and function is left unchanged. Otherwise the raw symbol is
// cast to the typed function pointer.
template <typename T>
bool Lookup(void* handle, const char* name, T& function, std::string& error) {
  void* symbol = LibrarySymbol(handle, name);
  if (symbol == nullptr) {
    error = std::string("the plugin does not export ") + name;
    return false;
  }
  function = reinterpret_cast<T>(symbol);
  return true;
}

}  // namespace

std::unique_ptr<TPluginLibrary> TPluginLibrary::Open(const std::string& path, std::string& error) {
  if (!std::filesystem::exists(PathFromUtf8(path))) {
    error = "plugin not found: " + path;
    return nullptr;
  }
  std::string reason;
  void* handle = OpenLibrary(path, reason);
  if (handle == nullptr) {
    error = "cannot load plugin " + path + ": " + reason;
    return nullptr;
  }
  std::unique_ptr<TPluginLibrary> library(new TPluginLibrary(path, handle));
  if (!library->Resolve(error)) {
    library->fUnloading = nullptr;  // not a usable plugin: close without the unloading call
    // Returning drops the unique_ptr, and its destructor closes the handle.
    return nullptr;
  }
  library->ReadFields();
  return library;
}

TPluginLibrary::~TPluginLibrary() {
  if (fUnloading != nullptr) fUnloading();
  CloseLibrary(fHandle);
}

bool TPluginLibrary::Resolve(std::string& error) {
  // && stops at the first missing export, so error names only that one.
  return Lookup(fHandle, "ContentGetDetectString", fGetDetectString, error) &&
         Lookup(fHandle, "ContentGetSupportedField", fGetSupportedField, error) &&
         Lookup(fHandle, "ContentGetValue", fGetValue, error) &&
         Lookup(fHandle, "ContentGetValueW", fGetValueW, error) &&
         Lookup(fHandle, "ContentSendStateInformation", fSendState, error) &&
         Lookup(fHandle, "ContentSendStateInformationW", fSendStateW, error) &&
         Lookup(fHandle, "ContentPluginUnloading", fUnloading, error);
}

void TPluginLibrary::ReadFields() {
  for (int index = 0; index < kMaxFields; ++index) {
    std::array<char, kNameBufferSize> name{};
    std::array<char, kNameBufferSize> units{};
    // Each index gets fresh zeroed buffers. The units text is read but not kept.
    const int type = fGetSupportedField(index, name.data(), units.data(), kNameBufferSize);
    if (type == kFtNoMoreFields) break;
    name.back() = '\0';  // never trust the terminator of a foreign buffer
    fFields.push_back(TFieldInfo{index, name.data(), type});
  }
}

std::string TPluginLibrary::DetectString() const {
  std::array<char, 2048> text{};
  fGetDetectString(text.data(), static_cast<int>(text.size()));
  // The last byte is forced to zero in case the plugin filled the whole buffer.
  text.back() = '\0';
  return text.data();
}

std::vector<std::string> DefaultPluginPaths() {
  const std::filesystem::path dir = ProgramFolder();
  // Without a known program folder only the bare file name is tried, and it is looked up relative
  // to the current directory.
  if (dir.empty()) return {PluginFileName()};
  // Example: a program in /usr/bin gives /usr/bin/Tintwell.wdx and, after ".." is normalized away,
  // /usr/lib/tintwell/Tintwell.wdx.
  return {Utf8FromPath(dir / PluginFileName()),
          Utf8FromPath((dir / ".." / "lib" / "tintwell" / PluginFileName()).lexically_normal())};
}

}  // namespace tw::host
