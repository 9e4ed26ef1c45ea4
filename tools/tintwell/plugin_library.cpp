#include "tools/tintwell/plugin_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstring>
#include <filesystem>

namespace tw::host {
namespace {

constexpr int kNameBufferSize = 256;
// A plugin that never says "no more fields" must not keep the host asking forever.
constexpr int kMaxFields = 1000;

template <typename T>
bool Lookup(void* handle, const char* name, T& function, std::string& error) {
  dlerror();
  void* symbol = dlsym(handle, name);
  if (symbol == nullptr) {
    error = std::string("the plugin does not export ") + name;
    return false;
  }
  function = reinterpret_cast<T>(symbol);
  return true;
}

}  // namespace

std::unique_ptr<TPluginLibrary> TPluginLibrary::Open(const std::string& path, std::string& error) {
  if (!std::filesystem::exists(path)) {
    error = "plugin not found: " + path;
    return nullptr;
  }
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    error = "cannot load plugin " + path + ": " + (reason != nullptr ? reason : "unknown error");
    return nullptr;
  }
  std::unique_ptr<TPluginLibrary> library(new TPluginLibrary(path, handle));
  if (!library->Resolve(error)) {
    library->fUnloading = nullptr;  // not a usable plugin: close without the unloading call
    return nullptr;
  }
  library->ReadFields();
  return library;
}

TPluginLibrary::~TPluginLibrary() {
  if (fUnloading != nullptr) fUnloading();
  dlclose(fHandle);
}

bool TPluginLibrary::Resolve(std::string& error) {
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
    const int type = fGetSupportedField(index, name.data(), units.data(), kNameBufferSize);
    if (type == kFtNoMoreFields) break;
    name.back() = '\0';  // never trust the terminator of a foreign buffer
    fFields.push_back(TFieldInfo{index, name.data(), type});
  }
}

std::string TPluginLibrary::DetectString() const {
  std::array<char, 2048> text{};
  fGetDetectString(text.data(), static_cast<int>(text.size()));
  text.back() = '\0';
  return text.data();
}

std::vector<std::string> DefaultPluginPaths() {
  std::array<char, PATH_MAX> self{};
  const ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (length <= 0) return {"Tintwell.wdx"};
  const std::filesystem::path dir =
      std::filesystem::path(std::string(self.data(), static_cast<std::size_t>(length)))
          .parent_path();
  return {(dir / "Tintwell.wdx").string(),
          (dir / ".." / "lib" / "tintwell" / "Tintwell.wdx").lexically_normal().string()};
}

}  // namespace tw::host
