#include "plugin/plugin_state.h"

#include <memory>

#include "colour/color_names.h"

namespace tw {

namespace {

// Constant-initialised, so they exist before any static constructor of the library runs;
// gLibraryLifetime below is defined after them and therefore destroyed before them.
constinit std::mutex gPluginLock;
constinit std::unique_ptr<TInfoCache> gInfoCache;
TColorJobs gColorJobs;

// Decodes stopped by unloading end at their next row; a slower one is not waited for longer.
constexpr std::chrono::milliseconds kStopPatience{100};

void StopEverything() {
  std::unique_lock lock(gPluginLock);
  gInfoCache.reset();
  gColorJobs.StopAll(lock, kStopPatience);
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

void PluginAttach() {
  const std::lock_guard lock(gPluginLock);
  InfoCache();
  ColorNames();
}

void PluginDetach() {
  StopEverything();
}

void PluginStateChanged(int state) {
  const std::lock_guard lock(gPluginLock);
  if (gInfoCache) gInfoCache->StateChanged(state);
}

void PluginUnloading() {
  StopEverything();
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
