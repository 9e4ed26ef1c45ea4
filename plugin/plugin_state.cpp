#include "plugin/plugin_state.h"

#include <memory>

#include "colour/color_names.h"

namespace tw {

namespace {

// The lock, the cache slot and the jobs are made on first use: PluginAttach touches them
// before the library's lifetime object (plugin/exports.cpp) is complete, so they are
// destroyed after it, whatever order the library's files are initialised in. (The lock
// cannot be constant-initialised everywhere: Windows' pthreads make it at run time.)

std::unique_ptr<TInfoCache>& CacheSlot() {
  static std::unique_ptr<TInfoCache> slot;
  return slot;
}

// Decodes stopped by unloading end at their next row; a slower one is not waited for longer.
constexpr std::chrono::milliseconds kStopPatience{100};

void StopEverything() {
  std::unique_lock lock(PluginLock());
  CacheSlot().reset();
  ColorJobs().StopAll(lock, kStopPatience);
}

}  // namespace

std::mutex& PluginLock() {
  static std::mutex lock;
  return lock;
}

TInfoCache& InfoCache() {
  std::unique_ptr<TInfoCache>& cache = CacheSlot();
  if (!cache) cache = std::make_unique<TInfoCache>();
  return *cache;
}

TColorJobs& ColorJobs() {
  static TColorJobs jobs;
  return jobs;
}

void PluginAttach() {
  const std::lock_guard lock(PluginLock());
  ColorJobs();
  InfoCache();
  ColorNames();
}

void PluginDetach() {
  StopEverything();
}

void PluginDetachWithoutWaiting(bool processExiting) {
  if (processExiting) return;
  std::unique_lock lock(PluginLock(), std::try_to_lock);
  if (!lock.owns_lock()) return;
  CacheSlot().reset();
  ColorJobs().StopAll(lock, std::chrono::milliseconds::zero());
}

void PluginStateChanged(int state) {
  const std::lock_guard lock(PluginLock());
  if (CacheSlot()) CacheSlot()->StateChanged(state);
}

void PluginUnloading() {
  StopEverything();
}

}  // namespace tw
