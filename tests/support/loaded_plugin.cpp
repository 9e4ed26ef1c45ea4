/*
 * Wraps a TPluginLibrary so tests can call the plugin's exports and read typed answers. A failed
 * load leaves fLibrary null and its message in fError, and every request method dereferences
 * fLibrary, so callers check Ok() first. GetValue makes the UTF-16 request and decodes the buffer
 * by the type code it returns.
 */
#include "support/loaded_plugin.h"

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
  try {
    // Any exception from loading is kept as text instead of leaving the constructor.
    fLibrary = std::make_unique<TPluginLibrary>(path);
  } catch (const std::exception& e) {
    fError = e.what();
  }
}

TLoadedPlugin::~TLoadedPlugin() {
  // Unloading is announced only to a plugin that actually loaded.
  if (fLibrary) fLibrary->PluginUnloading();
}

int TLoadedPlugin::GetValueRaw(const std::string& utf8Path, int field, void* buffer, int maxlen,
                               int flags) const {
  const std::u16string name = Utf8ToUtf16(utf8Path);
  // The 0 is the field's unit index.
  return fLibrary->GetValueW(name.c_str(), field, 0, buffer, maxlen, flags);
}

int TLoadedPlugin::GetValue8(const char* path, int field, void* buffer, int maxlen,
                             int flags) const {
  return fLibrary->GetValue(path, field, 0, buffer, maxlen, flags);
}

TFieldAnswer TLoadedPlugin::GetValue(const std::string& utf8Path, int field, int flags,
                                     int maxlen) const {
  // The 16 spare bytes past maxlen and the 0xAB fill mean that bytes the plugin did not write are
  // never zero.
  std::vector<unsigned char> buffer(static_cast<size_t>(maxlen) + 16, 0xAB);
  TFieldAnswer answer;
  answer.rc = GetValueRaw(utf8Path, field, buffer.data(), maxlen, flags);
  auto textAt = [&](size_t offset) {
    std::u16string text;
    // Units are read as little-endian pairs below maxlen only: with 2049 the last pair is bytes
    // 2046 and 2047, and the text ends earlier at a zero unit.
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
      // Type 3 is an 8-byte double followed by text starting at byte 8.
      std::memcpy(&answer.number, buffer.data(), 8);
      answer.text = textAt(8);
      break;
    case 11:
      answer.text = textAt(0);
      break;
    default:
      break;
  }
  return answer;
}

int TLoadedPlugin::GetSupportedField(int index, char* name, char* units, int maxlen) const {
  return fLibrary->GetSupportedField(index, name, units, maxlen);
}

void TLoadedPlugin::GetDetectString(char* buffer, int maxlen) const {
  fLibrary->GetDetectString(buffer, maxlen);
}

void TLoadedPlugin::SendState(int state, const std::string& path) const {
  fLibrary->SendStateInformation(state, path.c_str());
}

void TLoadedPlugin::SendStateW(int state, const std::u16string& path) const {
  fLibrary->SendStateInformationW(state, path.c_str());
}

void TLoadedPlugin::Unloading() const {
  fLibrary->PluginUnloading();
}

}  // namespace tw::test
