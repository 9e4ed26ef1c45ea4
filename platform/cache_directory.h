// Where the user's persistent field cache lives, and whether it is wanted.
#pragma once

#include <filesystem>
#include <optional>

namespace tw {

enum class TCacheMode { cmPersistent, cmMemoryOnly };

// TINTWELL_CACHE=off or memory keeps every answer in memory only.
TCacheMode RequestedCacheMode();

// The folder of the cache database: $TINTWELL_CACHE_DIR, else the user's cache folder
// ($XDG_CACHE_HOME/tintwell or ~/.cache/tintwell on Linux, %LOCALAPPDATA%\Tintwell on
// Windows). Nothing when none of these can be named.
std::optional<std::filesystem::path> CacheDirectory();

}  // namespace tw
