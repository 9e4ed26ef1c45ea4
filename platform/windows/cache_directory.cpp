/*
 * Reads the cache settings from the environment. TINTWELL_CACHE set to "off" or "memory" asks for
 * memory-only caching. The cache folder is TINTWELL_CACHE_DIR, else a Tintwell folder under
 * LOCALAPPDATA, else none.
 */
#include "platform/cache_directory.h"

#include <windows.h>

#include <string>

namespace tw {
namespace {

// An environment variable as UTF-16, or nothing when it is missing or empty.
std::optional<std::wstring> Environment(const wchar_t* name) {
  const DWORD length = GetEnvironmentVariableW(name, nullptr, 0);
  // With no buffer the call returns the size needed including the terminator, so 0 or 1 means
  // missing or empty.
  if (length <= 1) return std::nullopt;
  std::wstring value(length, L'\0');
  const DWORD written = GetEnvironmentVariableW(name, value.data(), length);
  // A count at or above length means the value grew between the two calls; it is treated as
  // missing.
  if (written == 0 || written >= length) return std::nullopt;
  value.resize(written);
  return value;
}

}  // namespace

TCacheMode RequestedCacheMode() {
  const auto mode = Environment(L"TINTWELL_CACHE");
  if (mode && (*mode == L"off" || *mode == L"memory")) return TCacheMode::cmMemoryOnly;
  return TCacheMode::cmPersistent;
}

std::optional<std::filesystem::path> CacheDirectory() {
  if (const auto dir = Environment(L"TINTWELL_CACHE_DIR")) return std::filesystem::path(*dir);
  if (const auto local = Environment(L"LOCALAPPDATA"))
    return std::filesystem::path(*local) / L"Tintwell";
  return std::nullopt;
}

}  // namespace tw
