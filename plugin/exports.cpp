// The library's seven entry points for the host file manager. Each one catches everything:
// no error may reach the host. The plugin's state (plugin/plugin_state.cpp) comes and goes
// with the library: on Windows through DllMain, elsewhere through a static object.
#include <optional>
#include <string>

#include "platform/file_name.h"
#include "platform/utf.h"
#include "plugin/field_table.h"
#include "plugin/plugin_state.h"
#include "plugin/value_request.h"

#ifdef _WIN32
#include <windows.h>
// Exported under their undecorated names by plugin/exports.def; the host calls them stdcall.
#define TW_EXPORT extern "C"
#define TW_CALL __stdcall
#else
#define TW_EXPORT extern "C" __attribute__((visibility("default")))
#define TW_CALL
#endif

TW_EXPORT void TW_CALL ContentGetDetectString(char* DetectString, int maxlen) {
  try {
    tw::GetDetectString(DetectString, maxlen);
  } catch (...) {
  }
}

TW_EXPORT int TW_CALL ContentGetSupportedField(int FieldIndex, char* FieldName, char* Units, int maxlen) {
  try {
    return tw::GetSupportedField(FieldIndex, FieldName, Units, maxlen);
  } catch (...) {
    return tw::kTypeNoMoreFields;
  }
}

TW_EXPORT int TW_CALL ContentGetValueW(const char16_t* FileName, int FieldIndex, int /*UnitIndex*/,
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

TW_EXPORT int TW_CALL ContentGetValue(const char* FileName, int FieldIndex, int /*UnitIndex*/,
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

TW_EXPORT void TW_CALL ContentSendStateInformationW(int State, const char16_t* /*Path*/) {
  try {
    tw::PluginStateChanged(State);
  } catch (...) {
  }
}

TW_EXPORT void TW_CALL ContentSendStateInformation(int State, const char* Path) {
  try {
    const std::u16string widePath = tw::FileNameFromHostBytes(Path != nullptr ? Path : "");
    ContentSendStateInformationW(State, widePath.c_str());
  } catch (...) {
  }
}

TW_EXPORT void TW_CALL ContentPluginUnloading() {
  try {
    tw::PluginUnloading();
  } catch (...) {
  }
}

#ifdef _WIN32

// Called by the system's loader with its lock held: attach makes the state at once, detach
// never waits for a thread.
extern "C" BOOL WINAPI DllMain(HINSTANCE /*instance*/, DWORD reason, LPVOID reserved) {
  try {
    if (reason == DLL_PROCESS_ATTACH) tw::PluginAttach();
    // A reserved pointer means the process is ending rather than the library being freed.
    if (reason == DLL_PROCESS_DETACH) tw::PluginDetachWithoutWaiting(reserved != nullptr);
  } catch (...) {
    // Whatever could not be created now is created by the first request that needs it.
  }
  return TRUE;
}

#else

namespace {

// Created when the library is loaded and destroyed when it is unloaded: the cache goes
// first, then (with the library's other static objects) the colour jobs, the colour names
// and the lock.
class TLibraryLifetime {
 public:
  TLibraryLifetime() noexcept {
    try {
      tw::PluginAttach();
    } catch (...) {
      // Whatever could not be created now is created by the first request that needs it.
    }
  }
  ~TLibraryLifetime() {
    try {
      tw::PluginDetach();
    } catch (...) {
    }
  }
  TLibraryLifetime(const TLibraryLifetime&) = delete;
  TLibraryLifetime& operator=(const TLibraryLifetime&) = delete;
};

const TLibraryLifetime gLibraryLifetime;

}  // namespace

#endif
