// InfoCache: the values computed per file path, valid while the file keeps its last-write
// time and size. Not thread-safe; callers hold PluginLock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "plugin/icc_info.h"

namespace tw {

struct TCacheObject {
  TICCInfo ICCInfo;
  double FileDateTime = 0;  // local last-write time as a date number
  int64_t FileTimeKey = 0;  // the last-write time as the file system keeps it
  int64_t FileSize = 0;
};

class TInfoCache {
 public:
  // The host's state code for "reading a new directory".
  static constexpr int kStateNewDirectory = 1;
  // A new directory flushes the cache once it holds this many paths.
  static constexpr std::size_t kFlushOnNewDirectoryAt = 5000;
  // Hosts that never announce directory changes must not make the cache grow without end:
  // a store that would go beyond this many paths flushes first.
  static constexpr std::size_t kMaxPaths = 100'000;

  TInfoCache();

  // Paths are keys exactly as given (the caller folds them as its file system compares
  // names). A hit copies the record into info; an entry whose time (date number or time key)
  // or size differ is dropped and counts as a miss.
  bool Lookup(const std::u16string& path, double fileDateTime, int64_t fileTimeKey,
              int64_t fileSize, TICCInfo& info);
  // The same without the copy: the cached record, valid until the cache next changes, or
  // nullptr.
  const TICCInfo* Find(const std::u16string& path, double fileDateTime, int64_t fileTimeKey,
                       int64_t fileSize);
  // Replaces any entry for the path.
  void Store(const std::u16string& path, const TICCInfo& info, double fileDateTime,
             int64_t fileTimeKey, int64_t fileSize);
  void Flush() { fEntries.clear(); }
  // Flushes on a new directory when the cache has grown to kFlushOnNewDirectoryAt paths.
  void StateChanged(int state);

  std::size_t Count() const { return fEntries.size(); }

 private:
  std::unordered_map<std::u16string, TCacheObject> fEntries;
};

}  // namespace tw
