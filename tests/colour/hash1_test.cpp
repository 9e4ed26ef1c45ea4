/*
 * Tests THash1, a table of 32-bit keys and values whose bucket count is two to the power given at
 * construction, with a key going to the bucket of its low bits. Insert2 reports whether a key is
 * new and returns the value's address as a pair: a bucket index with a null item pointer while the
 * bucket holds one key directly, and an item pointer once the bucket becomes a chain. Walk records
 * the iteration order.
 */
#include "colour/hash1.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace tw {
namespace {

std::vector<std::pair<int32_t, int32_t>> Walk(THash1& table) {
  std::vector<std::pair<int32_t, int32_t>> seen;
  for (bool more = table.IterateBegin(); more; more = table.IterateNext())
    seen.emplace_back(table.IterateGetKey(), table.IterateGetValue());
  return seen;
}

TEST(THash1, InsertReportsNewKeysAndAddressesTheirValues) {
  // 5, 9 and 13 all have low bits 01, so all three fall in bucket 1 and force a chain.
  THash1 table(2);  // 4 buckets
  EXPECT_EQ(table.Hdim(), 4);
  int ptr1 = -1;
  THash1Item* ptr2 = nullptr;

  // Bucket 1 empty: the key is held directly.
  ASSERT_TRUE(table.Insert2(5, ptr1, ptr2));
  EXPECT_EQ(ptr1, 1);
  EXPECT_EQ(ptr2, nullptr);
  table.SetValue(ptr1, ptr2, 50);

  // Same key again: not inserted, same address.
  EXPECT_FALSE(table.Insert2(5, ptr1, ptr2));
  EXPECT_EQ(ptr2, nullptr);
  EXPECT_EQ(table.GetValue(ptr1, ptr2), 50);

  // Another key of bucket 1 turns it into a chain; the held key keeps its value.
  ASSERT_TRUE(table.Insert2(9, ptr1, ptr2));
  ASSERT_NE(ptr2, nullptr);
  table.SetValue(ptr1, ptr2, 90);
  ASSERT_TRUE(table.Insert2(13, ptr1, ptr2));
  table.SetValue(ptr1, ptr2, 130);

  // Once bucket 1 is a chain, even the first key 5 is reached through an item pointer, and its
  // value 50 survives the change.
  EXPECT_FALSE(table.Insert2(5, ptr1, ptr2));
  ASSERT_NE(ptr2, nullptr);
  EXPECT_EQ(table.GetValue(ptr1, ptr2), 50);
  EXPECT_FALSE(table.Insert2(13, ptr1, ptr2));
  EXPECT_EQ(table.GetValue(ptr1, ptr2), 130);

  EXPECT_EQ(table.nkeys(), 3);
  EXPECT_TRUE(table.KeyPresent(9));
  // 17 also falls in bucket 1, so this checks a miss along a chain; 2 checks an empty bucket.
  EXPECT_FALSE(table.KeyPresent(17));
  EXPECT_FALSE(table.KeyPresent(2));
}

TEST(THash1, WalksBucketsInOrderAndChainsInInsertionOrder) {
  THash1 table(2);
  // 0 goes to bucket 0, then 13, 5 and 9 to bucket 1, and 2 to bucket 2; each value is the key's
  // insertion index.
  const int32_t keys[] = {13, 2, 5, 9, 0, -1};  // -1 has every low bit set: bucket 3
  int32_t value = 0;
  for (const int32_t key : keys) {
    int ptr1 = 0;
    THash1Item* ptr2 = nullptr;
    ASSERT_TRUE(table.Insert2(key, ptr1, ptr2));
    table.SetValue(ptr1, ptr2, value++);
  }
  const std::vector<std::pair<int32_t, int32_t>> expected = {{0, 4}, {13, 0}, {5, 2},
                                                             {9, 3}, {2, 1},  {-1, 5}};
  EXPECT_EQ(Walk(table), expected);
  EXPECT_FALSE(table.IterateNext());  // stays ended
}

TEST(THash1, EmptyTableHasNothingToWalk) {
  THash1 table(13);
  // Two to the thirteenth power is 8192 buckets.
  EXPECT_EQ(table.Hdim(), 8192);
  EXPECT_FALSE(table.IterateBegin());
  EXPECT_TRUE(table.Insert(7));
  EXPECT_FALSE(table.Insert(7));
}

}  // namespace
}  // namespace tw
