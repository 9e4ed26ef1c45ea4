#include "plugin/plugin_state.h"

#include <memory>

#include "colour/color_names.h"

namespace tw {

namespace {

// Constant-initialised, so they exist before any static constructor of the library runs.
constinit std::mutex gPluginLock;
constinit std::unique_ptr<TInfoCache> gInfoCache;

}  // namespace

std::mutex& PluginLock() { return gPluginLock; }

TInfoCache& InfoCache() {
  if (!gInfoCache) gInfoCache = std::make_unique<TInfoCache>();
  return *gInfoCache;
}

void PluginAttach() {
  const std::lock_guard lock(gPluginLock);
  InfoCache();
  ColorNames();
}

void PluginDetach() {
  const std::lock_guard lock(gPluginLock);
  gInfoCache.reset();
}

void PluginStateChanged(int state) {
  const std::lock_guard lock(gPluginLock);
  if (gInfoCache) gInfoCache->StateChanged(state);
}

void PluginUnloading() {
  const std::lock_guard lock(gPluginLock);
  gInfoCache.reset();
}

}  // namespace tw
