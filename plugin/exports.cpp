// The library's seven entry points for the host file manager. Each one catches everything:
// no error may reach the host. The plugin's state comes and goes with the library
// (plugin/plugin_state.cpp).
#include <optional>
#include <string>

#include "platform/file_name.h"
#include "platform/utf.h"
#include "plugin/field_table.h"
#include "plugin/plugin_state.h"
#include "plugin/value_request.h"

#define TW_EXPORT extern "C" __attribute__((visibility("default")))

TW_EXPORT void ContentGetDetectString(char* DetectString, int maxlen) {
  try {
    tw::GetDetectString(DetectString, maxlen);
  } catch (...) {
  }
}

TW_EXPORT int ContentGetSupportedField(int FieldIndex, char* FieldName, char* Units, int maxlen) {
  try {
    return tw::GetSupportedField(FieldIndex, FieldName, Units, maxlen);
  } catch (...) {
    return tw::kTypeNoMoreFields;
  }
}

TW_EXPORT int ContentGetValueW(const char16_t* FileName, int FieldIndex, int /*UnitIndex*/,
                               void* FieldValue, int maxlen, int Flags) {
  try {
    if (FileName == nullptr) return tw::kResultFieldEmpty;
    const std::optional<std::u16string> name =
        tw::FileNameFromHostUnits(tw::Utf16FromHost(FileName));
    if (!name) return tw::kResultFieldEmpty;
    return tw::GetFieldValue(*name, FieldIndex, FieldValue, maxlen, Flags);
  } catch (...) {
    return tw::kResultFieldEmpty;
  }
}

TW_EXPORT int ContentGetValue(const char* FileName, int FieldIndex, int /*UnitIndex*/,
                              void* FieldValue, int maxlen, int Flags) {
  try {
    if (FileName == nullptr) return tw::kResultFieldEmpty;
    // The bytes are the name: none of them is lost or replaced on the way to the file.
    return tw::GetFieldValue(tw::FileNameFromHostBytes(FileName), FieldIndex, FieldValue, maxlen,
                             Flags);
  } catch (...) {
    return tw::kResultFieldEmpty;
  }
}

TW_EXPORT void ContentSendStateInformationW(int State, const char16_t* /*Path*/) {
  try {
    tw::PluginStateChanged(State);
  } catch (...) {
  }
}

TW_EXPORT void ContentSendStateInformation(int State, const char* Path) {
  try {
    const std::u16string widePath = tw::Utf8ToUtf16(Path != nullptr ? Path : "");
    ContentSendStateInformationW(State, widePath.c_str());
  } catch (...) {
  }
}

TW_EXPORT void ContentPluginUnloading() {
  try {
    tw::PluginUnloading();
  } catch (...) {
  }
}
