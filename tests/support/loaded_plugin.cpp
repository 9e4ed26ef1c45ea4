#include "support/loaded_plugin.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstring>

#include "platform/utf.h"

namespace tw::test {

std::string TLoadedPlugin::DefaultPath() {
#ifdef TW_PLUGIN_PATH
  return TW_PLUGIN_PATH;
#else
  return "Tintwell.wdx";
#endif
}

TLoadedPlugin::TLoadedPlugin(const std::string& path) {
  fHandle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!fHandle) {
    const char* e = dlerror();
    fError = e ? e : "dlopen failed";
    return;
  }
  auto sym = [this](const char* name) { return dlsym(fHandle, name); };
  fGetValueW = reinterpret_cast<GetValueWFn>(sym("ContentGetValueW"));
  fGetValue = reinterpret_cast<GetValueFn>(sym("ContentGetValue"));
  fSupportedField = reinterpret_cast<SupportedFieldFn>(sym("ContentGetSupportedField"));
  fDetectString = reinterpret_cast<DetectStringFn>(sym("ContentGetDetectString"));
  fState = reinterpret_cast<StateFn>(sym("ContentSendStateInformation"));
  fStateW = reinterpret_cast<StateWFn>(sym("ContentSendStateInformationW"));
  fUnloading = reinterpret_cast<UnloadingFn>(sym("ContentPluginUnloading"));
  if (!fGetValueW || !fGetValue || !fSupportedField || !fDetectString || !fState || !fStateW ||
      !fUnloading) {
    fError = "an export is missing";
    dlclose(fHandle);
    fHandle = nullptr;
  }
}

TLoadedPlugin::~TLoadedPlugin() {
  if (fHandle) {
    fUnloading();
    dlclose(fHandle);
  }
}

int TLoadedPlugin::GetValueRaw(const std::string& utf8Path, int field, void* buffer, int maxlen,
                               int flags) const {
  const std::u16string name = Utf8ToUtf16(utf8Path);
  return fGetValueW(name.c_str(), field, 0, buffer, maxlen, flags);
}

int TLoadedPlugin::GetValue8(const char* path, int field, void* buffer, int maxlen,
                             int flags) const {
  return fGetValue(path, field, 0, buffer, maxlen, flags);
}

TFieldAnswer TLoadedPlugin::GetValue(const std::string& utf8Path, int field, int flags,
                                     int maxlen) const {
  std::vector<unsigned char> buffer(static_cast<size_t>(maxlen) + 16, 0xAB);
  TFieldAnswer answer;
  answer.rc = GetValueRaw(utf8Path, field, buffer.data(), maxlen, flags);
  auto textAt = [&](size_t offset) {
    std::u16string text;
    for (size_t i = offset; i + 1 < static_cast<size_t>(maxlen); i += 2) {
      const char16_t unit = static_cast<char16_t>(buffer[i] | (buffer[i + 1] << 8));
      if (unit == 0) break;
      text.push_back(unit);
    }
    return Utf16ToUtf8(text);
  };
  switch (answer.rc) {
    case 1: {
      int32_t v;
      std::memcpy(&v, buffer.data(), 4);
      answer.integer = v;
      break;
    }
    case 6: {
      int32_t v;
      std::memcpy(&v, buffer.data(), 4);
      answer.integer = v;
      break;
    }
    case 3:
      std::memcpy(&answer.number, buffer.data(), 8);
      answer.text = textAt(8);
      break;
    case 11: answer.text = textAt(0); break;
    default: break;
  }
  return answer;
}

int TLoadedPlugin::GetSupportedField(int index, char* name, char* units, int maxlen) const {
  return fSupportedField(index, name, units, maxlen);
}

void TLoadedPlugin::GetDetectString(char* buffer, int maxlen) const {
  fDetectString(buffer, maxlen);
}

void TLoadedPlugin::SendState(int state, const std::string& path) const {
  fState(state, path.c_str());
}

void TLoadedPlugin::SendStateW(int state, const std::u16string& path) const {
  fStateW(state, path.c_str());
}

void TLoadedPlugin::Unloading() const { fUnloading(); }

}  // namespace tw::test
