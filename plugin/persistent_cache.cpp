#include "plugin/persistent_cache.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace tw {
namespace {

namespace fs = std::filesystem;

// Opening waits a little longer than a request: it runs once per process, and another
// process may be creating the same database at that moment.
constexpr std::chrono::milliseconds kOpenPatience{50};
// Rows queued while the database stays busy are kept up to this many; older ones are dropped
// (their files are simply read again in a later process).
constexpr std::size_t kMaxQueued = 4096;
// A row served is marked as used again when its mark is older than this (microseconds).
constexpr int64_t kTouchAfter = int64_t{24} * 60 * 60 * 1'000'000;

enum class TSetup { ok, busy, corrupt, unusable };

TSetup Classify(int rc) {
  switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
      return TSetup::ok;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return TSetup::busy;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return TSetup::corrupt;
    default:
      return TSetup::unusable;
  }
}

int Exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// A statement finalized when it goes out of scope.
class TStatement {
 public:
  TStatement(sqlite3* db, const char* sql) { fRc = sqlite3_prepare_v2(db, sql, -1, &fStmt, nullptr); }
  ~TStatement() { sqlite3_finalize(fStmt); }
  TStatement(const TStatement&) = delete;
  TStatement& operator=(const TStatement&) = delete;
  sqlite3_stmt* Get() const { return fStmt; }
  int PrepareResult() const { return fRc; }
  int Step() { return fRc == SQLITE_OK ? sqlite3_step(fStmt) : fRc; }

 private:
  sqlite3_stmt* fStmt = nullptr;
  int fRc = SQLITE_OK;
};

int64_t SingleInteger(sqlite3* db, const char* sql, int64_t fallback, int* rc = nullptr) {
  TStatement statement(db, sql);
  const int step = statement.Step();
  if (rc != nullptr) *rc = step;
  return step == SQLITE_ROW ? sqlite3_column_int64(statement.Get(), 0) : fallback;
}

// Texts and paths are kept as their UTF-16 code units, little-endian, so that every name the
// in-memory cache can key (lone surrogates included) comes back exactly.
std::string Units(std::u16string_view text) {
  std::string bytes(text.size() * 2, '\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(text[i] >> 8);
  }
  return bytes;
}

std::u16string UnitsColumn(sqlite3_stmt* statement, int column) {
  const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(statement, column));
  const int length = sqlite3_column_bytes(statement, column);
  std::u16string text;
  if (bytes == nullptr) return text;
  text.resize(static_cast<std::size_t>(length) / 2);
  for (std::size_t i = 0; i < text.size(); ++i)
    text[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  return text;
}

void BindUnits(sqlite3_stmt* statement, int index, std::u16string_view text) {
  const std::string bytes = Units(text);
  sqlite3_bind_blob(statement, index, bytes.data(), static_cast<int>(bytes.size()),
                    SQLITE_TRANSIENT);
}

int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// When a row was last used, in microseconds: fine enough to keep the order of the rows of
// one batch.
int64_t NowMicroseconds() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// A file nobody may write is one the user wants left alone, whoever runs the plugin.
bool IsWriteProtected(const fs::path& file) {
  std::error_code ec;
  const fs::perms perms = fs::status(file, ec).permissions();
  if (ec || !fs::exists(file, ec)) return false;
  constexpr fs::perms kWrite = fs::perms::owner_write | fs::perms::group_write |
                               fs::perms::others_write;
  return (perms & kWrite) == fs::perms::none;
}

// SQLite takes file names as UTF-8 on every system.
std::string Utf8Name(const fs::path& file) {
  const std::u8string name = file.u8string();
  return std::string(name.begin(), name.end());
}

void MoveAside(const fs::path& file) {
  const std::string suffix = ".corrupt-" + std::to_string(NowSeconds());
  std::error_code ec;
  fs::rename(file, fs::path(file.string() + suffix), ec);
  for (const char* companion : {"-wal", "-shm"}) {
    const fs::path path(file.string() + companion);
    if (fs::exists(path, ec)) fs::rename(path, fs::path(path.string() + suffix), ec);
  }
}

constexpr const char* kCreateSchema = R"(
  CREATE TABLE IF NOT EXISTS fields(
    path BLOB PRIMARY KEY, size INTEGER NOT NULL, mtime INTEGER NOT NULL,
    answers INTEGER NOT NULL, used INTEGER NOT NULL,
    has_icc INTEGER NOT NULL, description BLOB, copyright BLOB,
    width INTEGER NOT NULL, height INTEGER NOT NULL, interop BLOB,
    colour INTEGER NOT NULL, most_color BLOB, r INTEGER, g INTEGER, b INTEGER,
    h INTEGER, s INTEGER, v INTEGER, percent REAL);
  CREATE INDEX IF NOT EXISTS fields_by_use ON fields(used);
  INSERT OR IGNORE INTO meta(key, value) VALUES('schema', 1);
)";

// Puts the database in write-ahead mode and makes sure it has our layout.
TSetup SetUp(sqlite3* db) {
  // Commits are not forced to disk one by one: a lost row only costs a second read.
  int rc = Exec(db, "PRAGMA synchronous=NORMAL");
  if (Classify(rc) != TSetup::ok) return Classify(rc);
  rc = Exec(db, "PRAGMA journal_mode=WAL");
  if (Classify(rc) != TSetup::ok) return Classify(rc);
  if (sqlite3_db_readonly(db, "main") == 1) return TSetup::unusable;
  rc = Exec(db, "CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value INTEGER NOT NULL)");
  if (Classify(rc) != TSetup::ok) return Classify(rc);
  const int64_t schema = SingleInteger(db, "SELECT value FROM meta WHERE key='schema'", 0, &rc);
  if (Classify(rc) != TSetup::ok) return Classify(rc);
  if (schema > TPersistentCache::kSchemaVersion) return TSetup::unusable;
  if (schema < TPersistentCache::kSchemaVersion) {
    rc = Exec(db, kCreateSchema);
    if (Classify(rc) != TSetup::ok) return Classify(rc);
  }
  // Reads the table once, which also finds a damaged one before the first request does.
  SingleInteger(db, "SELECT count(*) FROM fields", 0, &rc);
  return Classify(rc);
}

}  // namespace

std::unique_ptr<TPersistentCache> TPersistentCache::Open(const fs::path& file,
                                                         const TPersistentLimits& limits) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (IsWriteProtected(file)) return nullptr;
  for (int attempt = 0; attempt < 2; ++attempt) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(Utf8Name(file).c_str(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    TSetup setup = rc == SQLITE_OK ? TSetup::ok : TSetup::unusable;
    if (setup == TSetup::ok) {
      sqlite3_busy_timeout(db, static_cast<int>(kOpenPatience.count()));
      setup = SetUp(db);
    }
    if (setup == TSetup::ok) {
      std::unique_ptr<TPersistentCache> cache(new TPersistentCache(db, file, limits));
      if (cache->Prepare()) return cache;
      return nullptr;  // the destructor closes the database
    }
    sqlite3_close(db);
    if (setup != TSetup::corrupt || attempt > 0) return nullptr;
    MoveAside(file);
  }
  return nullptr;
}

TPersistentCache::TPersistentCache(sqlite3* db, fs::path file, const TPersistentLimits& limits)
    : fDb(db), fFile(std::move(file)), fLimits(limits) {}

TPersistentCache::~TPersistentCache() {
  try {
    Flush(std::chrono::milliseconds(200));
  } catch (...) {
  }
  FinishStatements();
  sqlite3_close(fDb);
}

void TPersistentCache::FinishStatements() {
  sqlite3_finalize(fSelect);
  sqlite3_finalize(fUpsert);
  fSelect = fUpsert = nullptr;
}

bool TPersistentCache::Prepare() {
  static constexpr const char* kSelect =
      "SELECT size, mtime, answers, used, has_icc, description, copyright, width, height, "
      "interop, colour, most_color, r, g, b, h, s, v, percent FROM fields WHERE path = ?1";
  static constexpr const char* kUpsert =
      "INSERT OR REPLACE INTO fields(path, size, mtime, answers, used, has_icc, description, "
      "copyright, width, height, interop, colour, most_color, r, g, b, h, s, v, percent) "
      "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, "
      "?19, ?20)";
  if (sqlite3_prepare_v2(fDb, kSelect, -1, &fSelect, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(fDb, kUpsert, -1, &fUpsert, nullptr) != SQLITE_OK)
    return false;
  fRowEstimate = RowCount();
  return true;
}

std::optional<TICCInfo> TPersistentCache::Lookup(const TFileIdentity& file) {
  const std::lock_guard lock(fLock);
  if (fBroken) return std::nullopt;
  sqlite3_busy_timeout(fDb, static_cast<int>(kRequestPatience.count()));
  sqlite3_reset(fSelect);
  BindUnits(fSelect, 1, file.Path);
  const int rc = sqlite3_step(fSelect);
  if (rc != SQLITE_ROW) {
    if (Classify(rc) == TSetup::corrupt) fBroken = true;
    return std::nullopt;
  }
  sqlite3_stmt* row = fSelect;
  if (sqlite3_column_int64(row, 0) != file.Size || sqlite3_column_int64(row, 1) != file.TimeKey ||
      sqlite3_column_int64(row, 2) != kAnswersVersion)
    return std::nullopt;
  TICCInfo info;
  info.HaveICC = sqlite3_column_int(row, 4) != 0;
  info.Description = UnitsColumn(row, 5);
  info.Copyright = UnitsColumn(row, 6);
  info.Width = sqlite3_column_int(row, 7);
  info.Height = sqlite3_column_int(row, 8);
  info.InteropIndex = UnitsColumn(row, 9);
  const int colour = sqlite3_column_int(row, 10);
  info.ColorFailed = colour == 2;
  if (colour == 1) {
    info.MostColor = UnitsColumn(row, 11);
    info.RGB = TRGB{static_cast<uint8_t>(sqlite3_column_int(row, 14)),
                    static_cast<uint8_t>(sqlite3_column_int(row, 13)),
                    static_cast<uint8_t>(sqlite3_column_int(row, 12))};
    info.HSV = THSV{sqlite3_column_int(row, 15), sqlite3_column_int(row, 16),
                    sqlite3_column_int(row, 17)};
    info.MostColorPercent = sqlite3_column_double(row, 18);
  }
  const bool stale = NowMicroseconds() - sqlite3_column_int64(row, 3) > kTouchAfter;
  sqlite3_reset(fSelect);
  // Served rows are written again now and then, so that the least recently used go first.
  if (stale && fQueued.size() < kMaxQueued) {
    if (fQueued.empty()) fOldestQueued = std::chrono::steady_clock::now();
    fQueued.push_back({file, info});
  }
  return info;
}

void TPersistentCache::Store(const TFileIdentity& file, const TICCInfo& info) {
  const std::lock_guard lock(fLock);
  if (fBroken) return;
  if (fQueued.empty()) fOldestQueued = std::chrono::steady_clock::now();
  if (fQueued.size() >= kMaxQueued) fQueued.erase(fQueued.begin());
  fQueued.push_back({file, info});
  const bool due = fQueued.size() >= fLimits.BatchRows ||
                   std::chrono::steady_clock::now() - fOldestQueued >= fLimits.BatchAge;
  if (due) WriteQueued(kRequestPatience);
}

void TPersistentCache::Flush(std::chrono::milliseconds patience) {
  const std::lock_guard lock(fLock);
  if (!fBroken) WriteQueued(patience);
}

bool TPersistentCache::WriteQueued(std::chrono::milliseconds patience) {
  if (fQueued.empty()) return true;
  sqlite3_busy_timeout(fDb, static_cast<int>(patience.count()));
  int rc = Exec(fDb, "BEGIN IMMEDIATE");
  if (rc != SQLITE_OK) {
    if (Classify(rc) == TSetup::corrupt) fBroken = true;
    return false;  // busy: the rows wait for the next batch
  }
  int64_t used = NowMicroseconds();
  for (const TQueued& queued : fQueued) {
    sqlite3_stmt* s = fUpsert;
    const TICCInfo& info = queued.Info;
    sqlite3_reset(s);
    BindUnits(s, 1, queued.File.Path);
    sqlite3_bind_int64(s, 2, queued.File.Size);
    sqlite3_bind_int64(s, 3, queued.File.TimeKey);
    sqlite3_bind_int64(s, 4, kAnswersVersion);
    sqlite3_bind_int64(s, 5, used++);
    sqlite3_bind_int(s, 6, info.HaveICC ? 1 : 0);
    BindUnits(s, 7, info.Description);
    BindUnits(s, 8, info.Copyright);
    sqlite3_bind_int(s, 9, info.Width);
    sqlite3_bind_int(s, 10, info.Height);
    BindUnits(s, 11, info.InteropIndex);
    sqlite3_bind_int(s, 12, !info.MostColor.empty() ? 1 : info.ColorFailed ? 2 : 0);
    BindUnits(s, 13, info.MostColor);
    sqlite3_bind_int(s, 14, info.RGB.r);
    sqlite3_bind_int(s, 15, info.RGB.g);
    sqlite3_bind_int(s, 16, info.RGB.b);
    sqlite3_bind_int(s, 17, info.HSV.H);
    sqlite3_bind_int(s, 18, info.HSV.S);
    sqlite3_bind_int(s, 19, info.HSV.V);
    sqlite3_bind_double(s, 20, info.MostColorPercent);
    rc = sqlite3_step(s);
    if (rc != SQLITE_DONE) break;
  }
  sqlite3_reset(fUpsert);
  if (rc == SQLITE_DONE) rc = Exec(fDb, "COMMIT");
  if (rc != SQLITE_OK) {
    Exec(fDb, "ROLLBACK");
    if (Classify(rc) == TSetup::corrupt) fBroken = true;
    // A full disk or a failing file takes the rows with it: they are read again later.
    if (Classify(rc) != TSetup::busy) fQueued.clear();
    return false;
  }
  fRowEstimate += static_cast<int64_t>(fQueued.size());
  fQueued.clear();
  EvictIfTooLarge();
  return true;
}

int64_t TPersistentCache::RowCount() {
  return SingleInteger(fDb, "SELECT count(*) FROM fields", 0);
}

int64_t TPersistentCache::UsedBytes() {
  const int64_t pages = SingleInteger(fDb, "PRAGMA page_count", 0);
  const int64_t free = SingleInteger(fDb, "PRAGMA freelist_count", 0);
  return (pages - free) * SingleInteger(fDb, "PRAGMA page_size", 4096);
}

void TPersistentCache::EvictIfTooLarge() {
  // The estimate counts every write as a new row; it is made exact before anything goes.
  const bool tooManyRows =
      fRowEstimate > fLimits.MaxRows && (fRowEstimate = RowCount()) > fLimits.MaxRows;
  const int64_t bytes = UsedBytes();
  if (!tooManyRows && bytes <= fLimits.MaxBytes) return;
  const int64_t rows = RowCount();
  if (rows == 0) return;
  // The least recently used rows go: a tenth at least, and as many as bring both the rows and
  // the bytes (at the average row's size) to nine tenths of their bounds.
  const int64_t keepByRows = fLimits.MaxRows * 9 / 10;
  const int64_t keepByBytes = fLimits.MaxBytes * 9 / 10 / std::max<int64_t>(1, bytes / rows);
  const int64_t victims =
      std::max<int64_t>({rows / 10, rows - std::min(keepByRows, keepByBytes), 1});
  TStatement remove(fDb,
                    "DELETE FROM fields WHERE path IN "
                    "(SELECT path FROM fields ORDER BY used LIMIT ?1)");
  sqlite3_bind_int64(remove.Get(), 1, victims);
  remove.Step();
  fRowEstimate = RowCount();
}

int64_t TPersistentCache::Forget(const std::vector<std::u16string>& paths) {
  const std::lock_guard lock(fLock);
  WriteQueued(std::chrono::milliseconds(1000));
  sqlite3_busy_timeout(fDb, 1000);
  const int before = sqlite3_total_changes(fDb);
  if (paths.empty()) {
    Exec(fDb, "DELETE FROM fields");
  } else {
    // A folder's rows are those under it with either separator (Windows names take both).
    TStatement remove(fDb,
                      "DELETE FROM fields WHERE path = ?1 OR substr(path, 1, ?4) IN (?2, ?3)");
    for (std::u16string path : paths) {
      while (path.size() > 1 && (path.back() == u'/' || path.back() == u'\\')) path.pop_back();
      sqlite3_reset(remove.Get());
      BindUnits(remove.Get(), 1, path);
      BindUnits(remove.Get(), 2, path + u'/');
      BindUnits(remove.Get(), 3, path + u'\\');
      sqlite3_bind_int64(remove.Get(), 4, static_cast<int64_t>((path.size() + 1) * 2));
      remove.Step();
    }
  }
  fRowEstimate = RowCount();
  return sqlite3_total_changes(fDb) - before;
}

TPersistentCacheInfo TPersistentCache::Info() {
  const std::lock_guard lock(fLock);
  WriteQueued(std::chrono::milliseconds(1000));
  TPersistentCacheInfo info;
  info.File = fFile;
  info.Rows = RowCount();
  std::error_code ec;
  for (const char* suffix : {"", "-wal"}) {
    const auto size = fs::file_size(fs::path(fFile.string() + suffix), ec);
    if (!ec) info.Bytes += static_cast<int64_t>(size);
  }
  return info;
}

}  // namespace tw
