#include "plugin/plugin_state.h"

#include <memory>

#include "colour/color_names.h"
#include "platform/cache_directory.h"

namespace tw {

namespace {

// Constant-initialised, so they exist before any static constructor of the library runs;
// gLibraryLifetime below is defined after them and therefore destroyed before them.
constinit std::mutex gPluginLock;
constinit std::unique_ptr<TInfoCache> gInfoCache;
TColorJobs gColorJobs;

// The persistent level: opened once, on first use, under its own lock.
std::mutex gPersistentLock;
std::unique_ptr<TPersistentCache> gPersistentCache;
bool gPersistentTried = false;

std::unique_ptr<TPersistentCache> OpenPersistentCache() {
  if (RequestedCacheMode() == TCacheMode::cmMemoryOnly) return nullptr;
  const auto dir = CacheDirectory();
  if (!dir) return nullptr;
  return TPersistentCache::Open(*dir / TPersistentCache::kFileName);
}

// Writes what the persistent level holds queued; with `close`, closes the database too.
void FlushPersistentCache(bool close) {
  const std::lock_guard lock(gPersistentLock);
  if (gPersistentCache) gPersistentCache->Flush(std::chrono::milliseconds(200));
  if (close) {
    gPersistentCache.reset();
    gPersistentTried = false;
  }
}

// Decodes stopped by unloading end at their next row; a slower one is not waited for longer.
constexpr std::chrono::milliseconds kStopPatience{100};

void StopEverything(bool closePersistent) {
  {
    std::unique_lock lock(gPluginLock);
    gInfoCache.reset();
    gColorJobs.StopAll(lock, kStopPatience);
  }
  FlushPersistentCache(closePersistent);
}

}  // namespace

std::mutex& PluginLock() {
  return gPluginLock;
}

TInfoCache& InfoCache() {
  if (!gInfoCache) gInfoCache = std::make_unique<TInfoCache>();
  return *gInfoCache;
}

TColorJobs& ColorJobs() {
  return gColorJobs;
}

TPersistentCache* PersistentCache() {
  const std::lock_guard lock(gPersistentLock);
  if (!gPersistentTried) {
    gPersistentTried = true;
    try {
      gPersistentCache = OpenPersistentCache();
    } catch (...) {
      gPersistentCache.reset();  // memory only
    }
  }
  return gPersistentCache.get();
}

void PluginAttach() {
  const std::lock_guard lock(gPluginLock);
  InfoCache();
  ColorNames();
}

void PluginDetach() {
  StopEverything(true);
}

void PluginStateChanged(int state) {
  const std::lock_guard lock(gPluginLock);
  if (gInfoCache) gInfoCache->StateChanged(state);
}

void PluginUnloading() {
  StopEverything(false);
}

namespace {

// Created when the library is loaded and destroyed when it is unloaded: the cache goes
// first, then (with the library's other static objects) the colour jobs, the colour names
// and the lock.
class TLibraryLifetime {
 public:
  TLibraryLifetime() noexcept {
    try {
      PluginAttach();
    } catch (...) {
      // Whatever could not be created now is created by the first request that needs it.
    }
  }
  ~TLibraryLifetime() {
    try {
      PluginDetach();
    } catch (...) {
    }
  }
  TLibraryLifetime(const TLibraryLifetime&) = delete;
  TLibraryLifetime& operator=(const TLibraryLifetime&) = delete;
};

const TLibraryLifetime gLibraryLifetime;

}  // namespace

}  // namespace tw
