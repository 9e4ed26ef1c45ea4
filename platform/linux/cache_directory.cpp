/*
 * Reads the cache settings from environment variables, where an empty variable counts as unset.
 */
#include "platform/cache_directory.h"

#include <cstdlib>
#include <string_view>

namespace tw {
namespace {

std::optional<std::string_view> Environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string_view(value);
}

}  // namespace

TCacheMode RequestedCacheMode() {
  const auto mode = Environment("TINTWELL_CACHE");
  // Only these exact lowercase words match; any other value, such as Off, keeps the cache
  // persistent.
  if (mode && (*mode == "off" || *mode == "memory")) return TCacheMode::cmMemoryOnly;
  return TCacheMode::cmPersistent;
}

std::optional<std::filesystem::path> CacheDirectory() {
  // TINTWELL_CACHE_DIR is used as given; the other two get a tintwell folder appended.
  if (const auto dir = Environment("TINTWELL_CACHE_DIR")) return std::filesystem::path(*dir);
  if (const auto xdg = Environment("XDG_CACHE_HOME")) return std::filesystem::path(*xdg) / "tintwell";
  if (const auto home = Environment("HOME"))
    return std::filesystem::path(*home) / ".cache" / "tintwell";
  return std::nullopt;
}

}  // namespace tw
