// TPersistentCache: the second level under the in-memory cache, a database file per user that
// outlives the process and is shared by every process of the user. A row holds a file's whole
// record under its path, size and full-resolution time; it is served only while all three
// match and only to the reading code that wrote it. Writes are queued and go in batches; a
// busy, read-only, corrupt or future database never fails a request: the plugin then works in
// memory only. Thread-safe: every member takes the object's own lock.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/icc_info.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tw {

struct TPersistentLimits {
  int64_t MaxRows = 250'000;
  int64_t MaxBytes = int64_t{64} << 20;
  // Queued rows go to the database once this many wait, or when the oldest waited this long.
  std::size_t BatchRows = 64;
  std::chrono::milliseconds BatchAge{1000};
};

struct TPersistentCacheInfo {
  std::filesystem::path File;
  int64_t Rows = 0;
  int64_t Bytes = 0;  // the database file with its write-ahead log
};

// Which file a row describes: the path as the in-memory cache keys it, the size and the
// last-write time at full resolution.
struct TFileIdentity {
  std::u16string Path;
  int64_t Size = 0;
  int64_t TimeKey = 0;
};

class TPersistentCache {
 public:
  // The version of the answers the reading code gives. Raise it whenever any field's answer
  // for some file changes: rows of another version are never served.
  static constexpr int64_t kAnswersVersion = 1;
  // The layout of the database; a database of a higher layout is left alone.
  static constexpr int64_t kSchemaVersion = 1;
  static constexpr const char* kFileName = "fields.sqlite3";

  // Opens the database file, creating it and its folder when missing. A corrupt file is
  // moved aside (renamed with the suffix ".corrupt-<seconds>") and a new one made. Nothing
  // when the database cannot serve: read-only, of a future layout, or not creatable.
  static std::unique_ptr<TPersistentCache> Open(const std::filesystem::path& file,
                                                const TPersistentLimits& limits = {});
  ~TPersistentCache();
  TPersistentCache(const TPersistentCache&) = delete;
  TPersistentCache& operator=(const TPersistentCache&) = delete;

  // The record kept for exactly this file, or nothing (also when the database is busy).
  std::optional<TICCInfo> Lookup(const TFileIdentity& file);
  // Queues the record to replace whatever the database holds for the path.
  void Store(const TFileIdentity& file, const TICCInfo& info);
  // Writes the queued rows now, waiting for a busy database at most `patience`; rows that
  // could not be written stay queued (up to a bound) for the next try.
  void Flush(std::chrono::milliseconds patience = kRequestPatience);
  // Removes the rows of every path in `paths` and of every path under them (all rows when
  // empty); the number removed.
  int64_t Forget(const std::vector<std::u16string>& paths);
  TPersistentCacheInfo Info();
  const std::filesystem::path& File() const { return fFile; }

  // How long a request waits for a database another process is writing.
  static constexpr std::chrono::milliseconds kRequestPatience{5};

 private:
  struct TQueued {
    TFileIdentity File;
    TICCInfo Info;
  };
  TPersistentCache(sqlite3* db, std::filesystem::path file, const TPersistentLimits& limits);
  bool Prepare();
  bool WriteQueued(std::chrono::milliseconds patience);
  void EvictIfTooLarge();
  int64_t RowCount();
  int64_t UsedBytes();
  void FinishStatements();

  std::mutex fLock;
  sqlite3* fDb = nullptr;  // owned
  sqlite3_stmt* fSelect = nullptr;
  sqlite3_stmt* fUpsert = nullptr;
  const std::filesystem::path fFile;
  const TPersistentLimits fLimits;
  std::vector<TQueued> fQueued;
  std::chrono::steady_clock::time_point fOldestQueued{};
  int64_t fRowEstimate = 0;
  bool fBroken = false;  // the database failed beyond a busy moment: serve nothing more
};

}  // namespace tw
