// The file information cache: validation by time and size, replacement, and its two flush
// rules.
#include "plugin/info_cache.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tw::TICCInfo;
using tw::TInfoCache;

// The width and a one-letter description suffix are tied to the number (width 7 gives "profile
// H"), so a hit can be matched to the record that was stored.
TICCInfo InfoWithWidth(int width) {
  TICCInfo info;
  info.Width = width;
  info.Description = u"profile " + std::u16string(1, static_cast<char16_t>(u'A' + width % 26));
  return info;
}

// A plain char-to-char16_t copy is enough because the path is ASCII.
std::u16string PathNumber(std::size_t n) {
  const std::string path = "/pictures/x" + std::to_string(n);
  return std::u16string(path.begin(), path.end());
}

// Stores `count` distinct paths, all with the same time, time key and size, so only the path tells
// them apart.
void FillWithPaths(TInfoCache& cache, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) cache.Store(PathNumber(i), InfoWithWidth(1), 1.0, 0, 1);
}

TEST(InfoCache, HitGivesACopyOfTheStoredRecord) {
  TInfoCache cache;
  cache.Store(u"/a.tif", InfoWithWidth(7), 45000.25, 0, 1234);
  TICCInfo info;
  // After the path come the time, the time key and the size, and all three must equal what Store
  // was given.
  ASSERT_TRUE(cache.Lookup(u"/a.tif", 45000.25, 0, 1234, info));
  EXPECT_EQ(7, info.Width);
  EXPECT_EQ(u"profile H", info.Description);
  EXPECT_EQ(1u, cache.Count());
}

// A change in time, time key or size, however small (45000.2500001), makes a miss. The miss also
// removes the entry, so a later lookup with the original values fails too.
TEST(InfoCache, StaleEntryIsDroppedOnLookup) {
  struct TCase {
    const char* what;
    double time;
    int64_t timeKey;
    int64_t size;
  };
  // A write within the same millisecond changes only the file system's own time key.
  for (const TCase& c :
       {TCase{"new time", 45000.2500001, 0, 1234}, TCase{"new time key", 45000.25, 1, 1234},
        TCase{"new size", 45000.25, 0, 1235}, TCase{"all", 1.0, 7, 1}}) {
    TInfoCache cache;
    cache.Store(u"/a.tif", InfoWithWidth(7), 45000.25, 0, 1234);
    TICCInfo info;
    EXPECT_FALSE(cache.Lookup(u"/a.tif", c.time, c.timeKey, c.size, info)) << c.what;
    EXPECT_EQ(0, info.Width) << c.what << ": a miss leaves the record alone";
    EXPECT_EQ(0u, cache.Count()) << c.what;
    EXPECT_FALSE(cache.Lookup(u"/a.tif", 45000.25, 0, 1234, info)) << c.what << ": entry is gone";
  }
}

// Keys compare as exact strings, with no case folding or path normalisation, so "/p/a.tif" and
// "/p/A.tif" are two entries.
TEST(InfoCache, PathsAreExactKeys) {
  TInfoCache cache;
  cache.Store(u"/p/a.tif", InfoWithWidth(1), 1.0, 0, 1);
  cache.Store(u"/p/A.tif", InfoWithWidth(2), 1.0, 0, 1);
  TICCInfo info;
  ASSERT_TRUE(cache.Lookup(u"/p/a.tif", 1.0, 0, 1, info));
  EXPECT_EQ(1, info.Width);
  ASSERT_TRUE(cache.Lookup(u"/p/A.tif", 1.0, 0, 1, info));
  EXPECT_EQ(2, info.Width);
  EXPECT_FALSE(cache.Lookup(u"/p/a.TIF", 1.0, 0, 1, info));
  EXPECT_FALSE(cache.Lookup(u"/p//a.tif", 1.0, 0, 1, info));
  EXPECT_EQ(2u, cache.Count());
}

// The second Store overwrites the first, and the lookup with the old values misses and drops the
// entry. That is why the record is stored again before the hit is checked.
TEST(InfoCache, StoreReplacesTheEntryForThePath) {
  TInfoCache cache;
  cache.Store(u"/a.tif", InfoWithWidth(1), 1.0, 0, 10);
  cache.Store(u"/a.tif", InfoWithWidth(2), 2.0, 0, 20);
  EXPECT_EQ(1u, cache.Count());
  TICCInfo info;
  EXPECT_FALSE(cache.Lookup(u"/a.tif", 1.0, 0, 10, info));
  cache.Store(u"/a.tif", InfoWithWidth(2), 2.0, 0, 20);
  ASSERT_TRUE(cache.Lookup(u"/a.tif", 2.0, 0, 20, info));
  EXPECT_EQ(2, info.Width);
}

// Only state 1 flushes, and only when at least 5000 paths are held: 4999 stay, while 5000 and more
// leave the cache empty. States 2, 0 and -1 keep every entry.
TEST(InfoCache, NewDirectoryFlushesFromFiveThousandPaths) {
  struct TCase {
    std::size_t paths;
    int state;
    std::size_t left;
  };
  for (const TCase& c :
       {TCase{4999, 1, 4999}, TCase{5000, 1, 0}, TCase{5001, 1, 0}, TCase{10000, 2, 10000},
        TCase{10000, 0, 10000}, TCase{10000, -1, 10000}, TCase{0, 1, 0}}) {
    TInfoCache cache;
    FillWithPaths(cache, c.paths);
    cache.StateChanged(c.state);
    EXPECT_EQ(c.left, cache.Count()) << c.paths << " paths, state " << c.state;
  }
}

TEST(InfoCache, FlushedEntriesAreMisses) {
  TInfoCache cache;
  FillWithPaths(cache, 5000);
  cache.StateChanged(TInfoCache::kStateNewDirectory);
  TICCInfo info;
  // After the flush, a path that was stored is a plain miss.
  EXPECT_FALSE(cache.Lookup(PathNumber(0), 1.0, 0, 1, info));
}

// Filling to exactly 100,000 paths keeps them all.
TEST(InfoCache, NeverHoldsMoreThanOneHundredThousandPaths) {
  TInfoCache cache;
  FillWithPaths(cache, 100'000);
  EXPECT_EQ(100'000u, cache.Count());

  // Replacing a known path does not count as growth.
  cache.Store(PathNumber(5), InfoWithWidth(3), 1.0, 0, 1);
  EXPECT_EQ(100'000u, cache.Count());

  // A new path would go beyond the bound: the old entries go, the new one stays.
  cache.Store(u"/one/more.tif", InfoWithWidth(4), 2.0, 0, 2);
  EXPECT_EQ(1u, cache.Count());
  TICCInfo info;
  ASSERT_TRUE(cache.Lookup(u"/one/more.tif", 2.0, 0, 2, info));
  EXPECT_EQ(4, info.Width);
  // The earlier entries are gone as well, including the path that was just replaced.
  EXPECT_FALSE(cache.Lookup(PathNumber(5), 1.0, 0, 1, info));
}

}  // namespace
