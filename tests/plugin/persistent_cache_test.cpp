// The persistent level on its own: what it serves and when, how it survives damaged, foreign
// and read-only databases, its size bound and forgetting.
#include "plugin/persistent_cache.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_dir.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;

// The text fields carry characters beyond the Basic Multilingual Plane and a lone surrogate, so
// storage must round-trip UTF-16 that is not valid Unicode. withColour adds the colour fields,
// which a later Store can supply.
TICCInfo Record(int width, bool withColour) {
  TICCInfo info;
  info.HaveICC = true;
  info.Description = u"Display P3 \u00A9 \U0001F600";
  info.Copyright = u"lone \xDC80 unit";
  info.Width = width;
  info.Height = 7;
  info.InteropIndex = u"R98";
  if (withColour) {
    info.MostColor = u"#0580FF";
    info.RGB = TRGB{255, 128, 5};
    info.HSV = THSV{210, 98, 100};
    info.MostColorPercent = 25.0;
  }
  return info;
}

// Compares every field, HSV one component at a time, so any field dropped by storage fails.
void ExpectSame(const TICCInfo& a, const TICCInfo& b) {
  EXPECT_EQ(a.HaveICC, b.HaveICC);
  EXPECT_EQ(a.Description, b.Description);
  EXPECT_EQ(a.Copyright, b.Copyright);
  EXPECT_EQ(a.Width, b.Width);
  EXPECT_EQ(a.Height, b.Height);
  EXPECT_EQ(a.InteropIndex, b.InteropIndex);
  EXPECT_EQ(a.MostColor, b.MostColor);
  EXPECT_EQ(a.RGB, b.RGB);
  EXPECT_EQ(a.HSV.H, b.HSV.H);
  EXPECT_EQ(a.HSV.S, b.HSV.S);
  EXPECT_EQ(a.HSV.V, b.HSV.V);
  EXPECT_EQ(a.MostColorPercent, b.MostColorPercent);
  EXPECT_EQ(a.ColorFailed, b.ColorFailed);
}

// Identity is path, size and time; the defaults are what each lookup must match exactly.
TFileIdentity File(std::u16string path, int64_t size = 1000, int64_t time = 1'600'000'000'123) {
  return TFileIdentity{std::move(path), size, time};
}

// Counts rows in the fields table through its own read-only connection, and returns -1 when the
// query yields no row.
int64_t Rows(const fs::path& db) {
  sqlite3* handle = nullptr;
  sqlite3_open_v2(db.string().c_str(), &handle, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* count = nullptr;
  sqlite3_prepare_v2(handle, "SELECT count(*) FROM fields", -1, &count, nullptr);
  const int64_t rows = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int64(count, 0) : -1;
  sqlite3_finalize(count);
  sqlite3_close(handle);
  return rows;
}

// Runs raw SQL on a separate connection, changing the database the way an outside program would.
void Execute(const fs::path& db, const char* sql) {
  sqlite3* handle = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open(db.string().c_str(), &handle));
  ASSERT_EQ(SQLITE_OK, sqlite3_exec(handle, sql, nullptr, nullptr, nullptr)) << sql;
  sqlite3_close(handle);
}

// Reads the whole file, so a database that Open rejects can be shown to be unchanged byte for
// byte.
std::string Bytes(const fs::path& file) {
  std::string bytes(fs::file_size(file), '\0');
  std::ifstream(file, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// Counts the files in dir whose names contain ".corrupt-".
int CorruptCopies(const fs::path& dir) {
  int n = 0;
  for (const auto& entry : fs::directory_iterator(dir))
    n += entry.path().filename().string().find(".corrupt-") != std::string::npos;
  return n;
}

class PersistentCache : public ::testing::Test {
 protected:
  // The "nested" folder does not exist yet, so Open must create it.
  fs::path Db() const { return fDir.Path() / "nested" / TPersistentCache::kFileName; }
  TTempDir fDir{"tw-persistent"};
};

TEST_F(PersistentCache, ServesTheWholeRecordOnlyForTheSameFile) {
  {
    auto cache = TPersistentCache::Open(Db());
    ASSERT_NE(cache, nullptr);
    cache->Store(File(u"/p/a.jpg"), Record(10, false));
    // The second Store for the same identity replaces the first, so the lookup after reopening
    // returns the record with colour.
    cache->Store(File(u"/p/a.jpg"), Record(10, true));  // the colour came later
    TICCInfo failed = Record(11, false);
    failed.ColorFailed = true;
    cache->Store(File(u"/p/\xDCFF.tif"), failed);
  }  // closing writes the queued rows
  // Reopening proves the rows came from the file, not from memory.
  auto cache = TPersistentCache::Open(Db());
  ASSERT_NE(cache, nullptr);
  const auto hit = cache->Lookup(File(u"/p/a.jpg"));
  ASSERT_TRUE(hit);
  ExpectSame(*hit, Record(10, true));
  const auto failed = cache->Lookup(File(u"/p/\xDCFF.tif"));
  ASSERT_TRUE(failed);
  EXPECT_TRUE(failed->ColorFailed);
  EXPECT_TRUE(failed->MostColor.empty());

  // Any change to size, time or path misses, including a path that differs only in one unpaired
  // surrogate unit.
  EXPECT_FALSE(cache->Lookup(File(u"/p/a.jpg", 1001))) << "another size";
  EXPECT_FALSE(cache->Lookup(File(u"/p/a.jpg", 1000, 1'600'000'000'124))) << "1 ns later";
  EXPECT_FALSE(cache->Lookup(File(u"/p/A.jpg"))) << "another name";
  EXPECT_FALSE(cache->Lookup(File(u"/p/\xDCFE.tif")));

  // Rows written by reading code that answers differently are never served.
  cache.reset();
  // Changing the answers column of every row marks each one as written by different reading code.
  Execute(Db(), "UPDATE fields SET answers = answers + 1");
  cache = TPersistentCache::Open(Db());
  EXPECT_FALSE(cache->Lookup(File(u"/p/a.jpg")));
}

// For each kind of damage to a checkpointed 200-row database, Open must still succeed, keep
// exactly one renamed copy, and give a database that stores and serves new rows.
TEST_F(PersistentCache, DamagedDatabasesAreMovedAsideAndMadeAgain) {
  struct TCase {
    const char* name;
    void (*damage)(const fs::path&);
  };
  const TCase cases[] = {
      {"not a database",
       [](const fs::path& db) { std::ofstream(db, std::ios::binary) << std::string(5000, 'x'); }},
      {"truncated",
       [](const fs::path& db) {
         // The main file is cut and the WAL is removed, leaving no log that could restore it.
         fs::resize_file(db, fs::file_size(db) / 2 + 100);
         fs::remove(db.string() + "-wal");
       }},
      {"header overwritten",
       [](const fs::path& db) {
         std::fstream file(db, std::ios::binary | std::ios::in | std::ios::out);
         file.seekp(0);
         file << std::string(100, '\0');
       }},
  };
  for (const TCase& c : cases) {
    TTempDir dir("tw-persistent-damage");
    const fs::path db = dir.Path() / TPersistentCache::kFileName;
    {
      auto cache = TPersistentCache::Open(db);
      ASSERT_NE(cache, nullptr);
      for (int i = 0; i < 200; ++i)
        cache->Store(File(u"/f" + std::u16string(1, char16_t(u'a' + i % 26)) + char16_t(0x100 + i)),
                     Record(i, true));
    }
    // The checkpoint moves everything from the WAL into the main file, so the damage hits the
    // stored rows.
    Execute(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    c.damage(db);
    auto cache = TPersistentCache::Open(db);
    ASSERT_NE(cache, nullptr) << c.name;
    EXPECT_EQ(1, CorruptCopies(dir.Path())) << c.name << ": kept for the user, not deleted";
    cache->Store(File(u"/new.jpg"), Record(3, false));
    cache->Flush();
    EXPECT_TRUE(cache->Lookup(File(u"/new.jpg"))) << c.name;
  }
}

// A read-only file, a newer schema and a folder that cannot be made each make Open return null and
// leave the file as it was.
TEST_F(PersistentCache, ReadOnlyAndFutureDatabasesAreLeftAlone) {
  {
    auto cache = TPersistentCache::Open(Db());
    cache->Store(File(u"/kept.jpg"), Record(1, true));
  }
  Execute(Db(), "PRAGMA wal_checkpoint(TRUNCATE)");

  fs::permissions(Db(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string before = Bytes(Db());
  EXPECT_EQ(TPersistentCache::Open(Db()), nullptr) << "read-only";
  EXPECT_EQ(Bytes(Db()), before);
  // Write permission is restored so the following Execute calls can change the file.
  fs::permissions(Db(), fs::perms::owner_write, fs::perm_options::add);

  Execute(Db(), "UPDATE meta SET value = 99 WHERE key = 'schema'");
  Execute(Db(), "PRAGMA wal_checkpoint(TRUNCATE)");
  const std::string future = Bytes(Db());
  EXPECT_EQ(TPersistentCache::Open(Db()), nullptr) << "a later layout";
  EXPECT_EQ(Bytes(Db()), future);
  // A newer schema is not treated as damage: no renamed copy is made.
  EXPECT_EQ(0, CorruptCopies(Db().parent_path()));

  // A folder that cannot be made: a file stands where it would go.
  std::ofstream(fDir.Path() / "blocked") << "x";
  EXPECT_EQ(TPersistentCache::Open(fDir.Path() / "blocked" / TPersistentCache::kFileName), nullptr);
}

// After 300 stores with MaxRows 100, between 50 and 100 rows remain: the newest is kept and the
// oldest is gone. The lower limit checks that eviction removes only part of the table.
TEST_F(PersistentCache, TheLeastRecentlyUsedRowsGoWhenTheBoundIsPassed) {
  TPersistentLimits limits;
  limits.MaxRows = 100;
  limits.BatchRows = 10;
  auto cache = TPersistentCache::Open(Db(), limits);
  ASSERT_NE(cache, nullptr);
  for (int i = 0; i < 300; ++i) cache->Store(File(u"/r/" + std::u16string(1, char16_t(0x4E00 + i))), Record(i, false));
  cache->Flush();
  const int64_t rows = Rows(Db());
  EXPECT_LE(rows, 100);
  EXPECT_GE(rows, 50);
  EXPECT_TRUE(cache->Lookup(File(u"/r/" + std::u16string(1, char16_t(0x4E00 + 299)))));
  EXPECT_FALSE(cache->Lookup(File(u"/r/" + std::u16string(1, char16_t(0x4E00)))));

  TPersistentLimits small;
  small.MaxBytes = 256 * 1024;
  small.BatchRows = 50;
  // Assigning the new cache destroys the first one; this one is bounded by bytes, not by rows.
  cache = TPersistentCache::Open(fDir.Path() / "bytes.sqlite3", small);
  TICCInfo big = Record(1, true);
  big.Description.assign(2000, u'd');
  for (int i = 0; i < 2000; ++i) cache->Store(File(u"/b/" + std::u16string(1, char16_t(0x4E00 + i))), big);
  cache->Flush();
  EXPECT_LT(Rows(fDir.Path() / "bytes.sqlite3"), 200) << "4 KB rows in 256 KiB";
}

// Forget removes a path and everything under it, and returns how many rows went. "/a/b" takes
// "/a/b" itself, "/a/b/1.jpg" and "/a/b/c/2.jpg", but not "/a/bc/3.jpg".
TEST_F(PersistentCache, ForgetsAllOrWhatLiesUnderAPath) {
  auto cache = TPersistentCache::Open(Db());
  ASSERT_NE(cache, nullptr);
  for (const char16_t* path : {u"/a/b/1.jpg", u"/a/b/c/2.jpg", u"/a/bc/3.jpg", u"/a/b", u"/z.jpg"})
    cache->Store(File(path), Record(1, false));
  EXPECT_EQ(3, cache->Forget({u"/a/b"}));
  EXPECT_FALSE(cache->Lookup(File(u"/a/b/c/2.jpg")));
  EXPECT_TRUE(cache->Lookup(File(u"/a/bc/3.jpg"))) << "a sibling that only shares a prefix";
  // Whichever of the two spellings matches, the file is removed only once, so the counts add up to
  // 1.
  EXPECT_EQ(1, cache->Forget({u"/z.jpg/"}) + cache->Forget({u"/z.jpg"}));
  EXPECT_EQ(1, cache->Info().Rows);
  // An empty list forgets every row.
  EXPECT_EQ(1, cache->Forget({}));
  EXPECT_EQ(0, cache->Info().Rows);
  // Info reports the database path, the row count and a nonzero size on disk.
  EXPECT_EQ(Db(), cache->Info().File);
  EXPECT_GT(cache->Info().Bytes, 0);
}

}  // namespace
}  // namespace tw::test
