// The content plugin as a file manager sees it: a library loaded by the system's loader
// (host_system.h), its seven exports resolved by name, its field table read through
// ContentGetSupportedField.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tw::host {

struct TFieldInfo {
  int index = 0;
  std::string name;
  int type = 0;
};

// Result codes shared by the field table and value requests.
inline constexpr int kFtNoMoreFields = 0;
inline constexpr int kFtDelayed = 0;
inline constexpr int kFtNumeric32 = 1;
inline constexpr int kFtNumeric64 = 2;
inline constexpr int kFtNumericFloating = 3;
inline constexpr int kFtBoolean = 6;
inline constexpr int kFtString = 8;
inline constexpr int kFtStringW = 11;
inline constexpr int kFtFieldEmpty = -3;
inline constexpr int kFlagDelayIfSlow = 1;
inline constexpr int kStateNewDirectory = 1;

// The plugin's functions use the host interface's stdcall convention, which only 32-bit
// Windows tells apart.
#if defined(_WIN32) && !defined(_WIN64)
#define TW_PLUGIN_CALL __stdcall
#else
#define TW_PLUGIN_CALL
#endif

class TPluginLibrary {
 public:
  using TGetDetectString = void(TW_PLUGIN_CALL*)(char*, int);
  using TGetSupportedField = int(TW_PLUGIN_CALL*)(int, char*, char*, int);
  using TGetValue = int(TW_PLUGIN_CALL*)(const char*, int, int, void*, int, int);
  using TGetValueW = int(TW_PLUGIN_CALL*)(const char16_t*, int, int, void*, int, int);
  using TSendState = void(TW_PLUGIN_CALL*)(int, const char*);
  using TSendStateW = void(TW_PLUGIN_CALL*)(int, const char16_t*);
  using TUnloading = void(TW_PLUGIN_CALL*)();

  // Opens the shared object and resolves every export; on failure returns nullptr and puts
  // the reason into error.
  static std::unique_ptr<TPluginLibrary> Open(const std::string& path, std::string& error);
  // Tells the plugin it is about to be unloaded, then closes the shared object.
  ~TPluginLibrary();
  TPluginLibrary(const TPluginLibrary&) = delete;
  TPluginLibrary& operator=(const TPluginLibrary&) = delete;

  const std::string& Path() const { return fPath; }
  std::string DetectString() const;
  // The field table, asked index by index until the plugin answers "no more fields".
  const std::vector<TFieldInfo>& Fields() const { return fFields; }

  int GetValueW(const char16_t* fileName, int fieldIndex, void* value, int maxlen,
                int flags) const {
    return fGetValueW(fileName, fieldIndex, 0, value, maxlen, flags);
  }
  void SendStateW(int state, const char16_t* path) const { fSendStateW(state, path); }

 private:
  TPluginLibrary(std::string path, void* handle) : fPath(std::move(path)), fHandle(handle) {}
  bool Resolve(std::string& error);
  void ReadFields();

  std::string fPath;
  void* fHandle;  // owned: closed in the destructor
  TGetDetectString fGetDetectString = nullptr;
  TGetSupportedField fGetSupportedField = nullptr;
  TGetValue fGetValue = nullptr;
  TGetValueW fGetValueW = nullptr;
  TSendState fSendState = nullptr;
  TSendStateW fSendStateW = nullptr;
  TUnloading fUnloading = nullptr;
  std::vector<TFieldInfo> fFields;
};

// Where the plugin (PluginFileName()) is looked for when no path is given: next to the
// program, then in ../lib/tintwell/ relative to it.
std::vector<std::string> DefaultPluginPaths();

}  // namespace tw::host
