// The plugin as a host sees it: Tintwell.wdx loaded with dlopen and its seven entry points.
#pragma once

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace tw::test {

class TPluginLibrary {
 public:
  using GetDetectStringFn = void (*)(char*, int);
  using GetSupportedFieldFn = int (*)(int, char*, char*, int);
  using GetValueWFn = int (*)(const char16_t*, int, int, void*, int, int);
  using GetValueFn = int (*)(const char*, int, int, void*, int, int);
  using PluginUnloadingFn = void (*)();
  using SendStateInformationWFn = void (*)(int, const char16_t*);
  using SendStateInformationFn = void (*)(int, const char*);

  explicit TPluginLibrary(const std::string& path = TW_PLUGIN_PATH)
      : fHandle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (fHandle == nullptr) throw std::runtime_error(std::string("dlopen: ") + dlerror());
    GetDetectString = Resolve<GetDetectStringFn>("ContentGetDetectString");
    GetSupportedField = Resolve<GetSupportedFieldFn>("ContentGetSupportedField");
    GetValueW = Resolve<GetValueWFn>("ContentGetValueW");
    GetValue = Resolve<GetValueFn>("ContentGetValue");
    PluginUnloading = Resolve<PluginUnloadingFn>("ContentPluginUnloading");
    SendStateInformationW = Resolve<SendStateInformationWFn>("ContentSendStateInformationW");
    SendStateInformation = Resolve<SendStateInformationFn>("ContentSendStateInformation");
  }
  ~TPluginLibrary() { dlclose(fHandle); }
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
  template <typename Fn>
  Fn Resolve(const char* name) {
    void* symbol = dlsym(fHandle, name);
    if (symbol == nullptr) throw std::runtime_error(std::string("missing export ") + name);
    return reinterpret_cast<Fn>(symbol);
  }

  void* fHandle;
};

}  // namespace tw::test
