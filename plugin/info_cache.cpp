/*
 * Keeps one TCacheObject per path in a hash map. Find compares the stored time and size with the
 * caller's and erases an entry that differs. Lookup copies the record that Find returns. Store
 * replaces an existing entry in place or, once the map holds kMaxPaths entries, empties it before
 * inserting.
 */
#include "plugin/info_cache.h"

namespace tw {

namespace {
// Reserving only avoids early rehashes; the map still grows beyond this.
constexpr std::size_t kInitialCapacity = 100;
}

TInfoCache::TInfoCache() {
  fEntries.reserve(kInitialCapacity);
}

bool TInfoCache::Lookup(const std::u16string& path, double fileDateTime, int64_t fileTimeKey,
                        int64_t fileSize, TICCInfo& info) {
  const TICCInfo* found = Find(path, fileDateTime, fileTimeKey, fileSize);
  if (found == nullptr) return false;
  info = *found;
  return true;
}

const TICCInfo* TInfoCache::Find(const std::u16string& path, double fileDateTime,
                                 int64_t fileTimeKey, int64_t fileSize) {
  const auto found = fEntries.find(path);
  if (found == fEntries.end()) return nullptr;
  const TCacheObject& entry = found->second;
  if (entry.FileDateTime != fileDateTime || entry.FileTimeKey != fileTimeKey ||
      entry.FileSize != fileSize) {
    // The changed file then misses, and its new result is stored fresh under the same path.
    fEntries.erase(found);
    return nullptr;
  }
  return &entry.ICCInfo;
}

void TInfoCache::Store(const std::u16string& path, const TICCInfo& info, double fileDateTime,
                       int64_t fileTimeKey, int64_t fileSize) {
  const auto existing = fEntries.find(path);
  if (existing != fEntries.end()) {
    existing->second = TCacheObject{info, fileDateTime, fileTimeKey, fileSize};
    return;
  }
  // Only a new path can flush; replacing an existing entry at the limit never clears the map.
  if (fEntries.size() >= kMaxPaths) Flush();
  fEntries.emplace(path, TCacheObject{info, fileDateTime, fileTimeKey, fileSize});
}

void TInfoCache::StateChanged(int state) {
  if (state == kStateNewDirectory && fEntries.size() >= kFlushOnNewDirectoryAt) Flush();
}

}  // namespace tw
