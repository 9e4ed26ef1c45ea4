// A stand-in for a twin-panel file manager that loads content plugins from ELF shared objects:
// it calls the plugin exactly as that host does (wide value requests only, maxlen 2049 bytes,
// the field table read up to the first "no more fields") and shows values as it shows them.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "support/library_loader.h"

namespace tw::test {

// What the host keeps of one value request.
struct TCell {
  int rc = 0;                    // the plugin's result code
  std::string shown;             // the text the host displays; empty for rc <= 0
  bool bufferUntouched = false;  // the value buffer still holds the host's fill pattern
  bool operator==(const TCell&) const = default;
};

struct THostField {
  std::string name;
  int type = 0;
};

class TCommanderHost {
 public:
  // The host's value buffer size in bytes.
  static constexpr int kValueBufferSize = 2049;
  static constexpr int kDelayIfSlow = 1;

  // load the library, resolve the entry points, read the detect string and the field table. Check Ok().
  explicit TCommanderHost(const std::string& pluginPath);
  // Frees the library without the unloading call when Close() was not used.
  ~TCommanderHost();
  TCommanderHost(const TCommanderHost&) = delete;
  TCommanderHost& operator=(const TCommanderHost&) = delete;

  bool Ok() const { return fHandle != nullptr && fError.empty(); }
  const std::string& Error() const { return fError; }
  const std::string& DetectString() const { return fDetectString; }
  const std::vector<THostField>& Fields() const { return fFields; }

  // One ContentGetValueW call with a fresh buffer; reports a write past the buffer in Error().
  TCell Ask(const std::u16string& fileName, int fieldIndex, int flags) const;
  // ContentPluginUnloading, as the host calls it before it unloads the library.
  void Unloading() const;
  // Frees the library; true when the library closed cleanly.
  bool Close();
  // Whether any request wrote beyond the value buffer.
  bool BufferOverrun() const { return fOverrun; }

 private:
  using TGetDetectString = void(TW_PLUGIN_CALL*)(char*, int);
  using TGetSupportedField = int(TW_PLUGIN_CALL*)(int, char*, char*, int);
  using TGetValueW = int(TW_PLUGIN_CALL*)(const char16_t*, int, int, void*, int, int);
  using TUnloading = void(TW_PLUGIN_CALL*)();

  void ReadFieldTable();

  void* fHandle = nullptr;
  std::string fError;
  std::string fDetectString;
  std::vector<THostField> fFields;
  TGetDetectString fGetDetectString = nullptr;
  TGetSupportedField fGetSupportedField = nullptr;
  TGetValueW fGetValueW = nullptr;
  TUnloading fUnloading = nullptr;
  mutable std::atomic<bool> fOverrun{false};  // set by any asking thread
};

// The same texts with the host's UTF-16 file names.
std::u16string HostFileName(const std::string& utf8Path);

}  // namespace tw::test
