// The plugin as a host sees it: the library loaded by the system's loader and its seven
// entry points.
#pragma once

#include "support/library_loader.h"

#include <stdexcept>
#include <string>

namespace tw::test {

// Entry points are filled by the constructor, one per export, and stay callable only while this
// object keeps the library loaded.
class TPluginLibrary {
 public:
  using GetDetectStringFn = void(TW_PLUGIN_CALL*)(char*, int);
  using GetSupportedFieldFn = int(TW_PLUGIN_CALL*)(int, char*, char*, int);
  using GetValueWFn = int(TW_PLUGIN_CALL*)(const char16_t*, int, int, void*, int, int);
  using GetValueFn = int(TW_PLUGIN_CALL*)(const char*, int, int, void*, int, int);
  using PluginUnloadingFn = void(TW_PLUGIN_CALL*)();
  using SendStateInformationWFn = void(TW_PLUGIN_CALL*)(int, const char16_t*);
  using SendStateInformationFn = void(TW_PLUGIN_CALL*)(int, const char*);

  // Loads the library, then resolves the seven exports in turn. A failed load or a missing export
  // throws std::runtime_error naming the path or the export, so a constructed object has no null
  // function pointer.
  explicit TPluginLibrary(const std::string& path = TW_PLUGIN_PATH) {
    std::string error;
    fHandle = LoadLibraryFile(path, error);
    if (fHandle == nullptr) throw std::runtime_error("cannot load " + path + ": " + error);
    GetDetectString = Resolve<GetDetectStringFn>("ContentGetDetectString");
    GetSupportedField = Resolve<GetSupportedFieldFn>("ContentGetSupportedField");
    GetValueW = Resolve<GetValueWFn>("ContentGetValueW");
    GetValue = Resolve<GetValueFn>("ContentGetValue");
    PluginUnloading = Resolve<PluginUnloadingFn>("ContentPluginUnloading");
    SendStateInformationW = Resolve<SendStateInformationWFn>("ContentSendStateInformationW");
    SendStateInformation = Resolve<SendStateInformationFn>("ContentSendStateInformation");
  }
  // Frees the handle taken in the constructor. Copying is deleted so that two objects never free
  // the same handle.
  ~TPluginLibrary() { FreeLibraryFile(fHandle); }
  TPluginLibrary(const TPluginLibrary&) = delete;
  TPluginLibrary& operator=(const TPluginLibrary&) = delete;

  GetDetectStringFn GetDetectString = nullptr;
  GetSupportedFieldFn GetSupportedField = nullptr;
  GetValueWFn GetValueW = nullptr;
  GetValueFn GetValue = nullptr;
  PluginUnloadingFn PluginUnloading = nullptr;
  SendStateInformationWFn SendStateInformationW = nullptr;
  SendStateInformationFn SendStateInformation = nullptr;

 private:
  // Looks up name in the loaded library and casts the symbol's address to the function pointer
  // type Fn. A null symbol throws instead of handing back a null pointer.
  template <typename Fn>
  Fn Resolve(const char* name) {
    void* symbol = LibrarySymbol(fHandle, name);
    if (symbol == nullptr) throw std::runtime_error(std::string("missing export ") + name);
    return reinterpret_cast<Fn>(symbol);
  }

  void* fHandle = nullptr;
};

}  // namespace tw::test
