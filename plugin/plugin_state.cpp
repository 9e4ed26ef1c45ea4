#include "plugin/plugin_state.h"

#include <memory>

#include "colour/color_names.h"
#include "platform/cache_directory.h"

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

// The persistent level: opened once, on first use, under its own lock.
struct TPersistentSlot {
  std::mutex Lock;
  std::unique_ptr<TPersistentCache> Cache;
  bool Tried = false;
};

TPersistentSlot& PersistentSlot() {
  static TPersistentSlot slot;
  return slot;
}

std::unique_ptr<TPersistentCache> OpenPersistentCache() {
  if (RequestedCacheMode() == TCacheMode::cmMemoryOnly) return nullptr;
  const auto dir = CacheDirectory();
  if (!dir) return nullptr;
  return TPersistentCache::Open(*dir / TPersistentCache::kFileName);
}

// Writes what the persistent level holds queued; with `close`, closes the database too.
void FlushPersistentCache(bool close) {
  TPersistentSlot& slot = PersistentSlot();
  const std::lock_guard lock(slot.Lock);
  if (slot.Cache) slot.Cache->Flush(std::chrono::milliseconds(200));
  if (close) {
    slot.Cache.reset();
    slot.Tried = false;
  }
}

// Decodes stopped by unloading end at their next row; a slower one is not waited for longer.
constexpr std::chrono::milliseconds kStopPatience{100};

void StopEverything(bool closePersistent) {
  {
    std::unique_lock lock(PluginLock());
    CacheSlot().reset();
    ColorJobs().StopAll(lock, kStopPatience);
  }
  FlushPersistentCache(closePersistent);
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

TPersistentCache* PersistentCache() {
  TPersistentSlot& slot = PersistentSlot();
  const std::lock_guard lock(slot.Lock);
  if (!slot.Tried) {
    slot.Tried = true;
    try {
      slot.Cache = OpenPersistentCache();
    } catch (...) {
      slot.Cache.reset();  // memory only
    }
  }
  return slot.Cache.get();
}

void PluginAttach() {
  const std::lock_guard lock(PluginLock());
  ColorJobs();
  InfoCache();
  PersistentSlot();
  ColorNames();
}

void PluginDetach() {
  StopEverything(true);
}

void PluginDetachWithoutWaiting(bool processExiting) {
  if (processExiting) return;
  std::unique_lock lock(PluginLock(), std::try_to_lock);
  if (!lock.owns_lock()) return;
  CacheSlot().reset();
  ColorJobs().StopAll(lock, std::chrono::milliseconds::zero());
  // The database is written and closed unless another thread is using it right now.
  TPersistentSlot& slot = PersistentSlot();
  std::unique_lock persistent(slot.Lock, std::try_to_lock);
  if (persistent.owns_lock()) slot.Cache.reset();
}

void PluginStateChanged(int state) {
  const std::lock_guard lock(PluginLock());
  if (CacheSlot()) CacheSlot()->StateChanged(state);
}

void PluginUnloading() {
  StopEverything(false);
}

}  // namespace tw
