// On Windows the table is the library's RCDATA resource HTMLCOLOR (resources.rc.in).
#include "platform/color_name_resource.h"

#include <windows.h>

namespace tw {
namespace {

// The module this code is part of: the plugin's DLL (or the program it is linked into).
HMODULE OwnModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&OwnModule), &module);
  return module;
}

}  // namespace

std::span<const unsigned char> ColorNameResource() {
  const HMODULE module = OwnModule();
  const HRSRC found = FindResourceW(module, L"HTMLCOLOR", MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  if (found == nullptr) return {};
  const HGLOBAL loaded = LoadResource(module, found);
  const DWORD size = SizeofResource(module, found);
  const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (bytes == nullptr) return {};
  return {static_cast<const unsigned char*>(bytes), size};
}

}  // namespace tw
