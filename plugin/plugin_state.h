// The plugin's process-wide state: PluginLock, which guards the shared state for short
// moments (never a decode), InfoCache, which lives from the library's load until the host's
// unloading call, and the colour computations in progress.
#pragma once

#include <mutex>

#include "plugin/color_jobs.h"
#include "plugin/info_cache.h"
#include "plugin/persistent_cache.h"

namespace tw {

std::mutex& PluginLock();

// The cache; re-created when a request comes after the host's unloading call. Hold
// PluginLock while using it.
TInfoCache& InfoCache();

// The colour computations in progress. Hold PluginLock while using it.
TColorJobs& ColorJobs();

// The cache level that outlives the process, opened on first use; nullptr when the user
// turned it off or its database cannot serve. Thread-safe by itself: no PluginLock needed.
TPersistentCache* PersistentCache();

// Library load (plugin/exports.cpp runs it when the library is loaded): creates the cache
// and the colour name table.
void PluginAttach();
// Library unload: as the unloading call; the colour name table and the lock go with the
// library's static objects afterwards.
void PluginDetach();
// Library unload while the system's loader holds its lock, where waiting for another thread
// could deadlock: running decodes are told to stop but not waited for, and the cache goes
// when no request holds PluginLock. At process exit (processExiting) the other threads have
// been ended wherever they stood, perhaps inside PluginLock, so nothing is touched: the
// system takes the memory back.
void PluginDetachWithoutWaiting(bool processExiting);

// The host's state notification: a new directory flushes a cache of 5000 paths or more.
void PluginStateChanged(int state);
// The host's unloading call: destroys the cache with its entries, stops the colour
// computations in progress, waiting for them at most a tenth of a second, and writes what
// the persistent level holds queued.
void PluginUnloading();

}  // namespace tw
