// Test helper: Tintwell.wdx loaded as a file manager loads it, with the answers of its value
// requests decoded by type.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/plugin_library.h"

namespace tw::test {

// One answer of ContentGetValueW: the result code and the value decoded by type.
struct TFieldAnswer {
  int rc = 0;
  long long integer = 0;  // types 1 and 6
  double number = 0;      // type 3
  std::string text;       // type 11 (UTF-8), and the text after the double of type 3
};

class TLoadedPlugin {
 public:
  // Loads the plugin at `path` (default: the one this build made). Check Ok() afterwards.
  explicit TLoadedPlugin(const std::string& path = DefaultPath());
  ~TLoadedPlugin();
  TLoadedPlugin(const TLoadedPlugin&) = delete;
  TLoadedPlugin& operator=(const TLoadedPlugin&) = delete;

  static std::string DefaultPath();
  bool Ok() const { return fLibrary != nullptr; }
  const std::string& Error() const { return fError; }

  // Asks one field of a file through ContentGetValueW (UTF-16 name, maxlen in bytes).
  TFieldAnswer GetValue(const std::string& utf8Path, int field, int flags = 0,
                        int maxlen = 2049) const;
  // Raw call: writes into `buffer` of `maxlen` bytes and returns the result code.
  int GetValueRaw(const std::string& utf8Path, int field, void* buffer, int maxlen,
                  int flags = 0) const;
  int GetValue8(const char* path, int field, void* buffer, int maxlen, int flags = 0) const;
  int GetSupportedField(int index, char* name, char* units, int maxlen) const;
  void GetDetectString(char* buffer, int maxlen) const;
  void SendState(int state, const std::string& path) const;
  void SendStateW(int state, const std::u16string& path) const;
  void Unloading() const;

 private:
  std::unique_ptr<TPluginLibrary> fLibrary;
  std::string fError;
};

}  // namespace tw::test
