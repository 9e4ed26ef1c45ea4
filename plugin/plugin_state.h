// The plugin's process-wide state: PluginLock, which serialises every request, and
// InfoCache, which lives from the library's load until the host's unloading call.
#pragma once

#include <mutex>

#include "plugin/info_cache.h"

namespace tw {

std::mutex& PluginLock();

// The cache; re-created when a request comes after the host's unloading call. Hold
// PluginLock while using it.
TInfoCache& InfoCache();

// Library load (run by a static object of the library): creates the cache and the colour
// name table.
void PluginAttach();
// Library unload: destroys the cache; the colour name table and the lock go with the
// library's static objects afterwards.
void PluginDetach();

// The host's state notification: a new directory flushes a cache of 5000 paths or more.
void PluginStateChanged(int state);
// The host's unloading call: destroys the cache with its entries.
void PluginUnloading();

}  // namespace tw
