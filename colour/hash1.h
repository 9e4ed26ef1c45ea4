// THash1: a table from 32-bit keys to 32-bit values with a fixed number of buckets and
// chained overflow. Its visiting order (bucket by bucket, chains in insertion order) is what
// decides between equally frequent colours when counting a picture's colours.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

namespace tw {

// One chained key. Items are owned by their table; nextitem is a non-owning link.
struct THash1Item {
  std::int32_t key = 0;
  THash1Item* nextitem = nullptr;  // unowned
  std::int32_t value = 0;
};

class THash1 {
 public:
  // An empty table with 2^hbits buckets (hbits 0..30).
  explicit THash1(int hbits);
  THash1(const THash1&) = delete;
  THash1& operator=(const THash1&) = delete;

  // Inserts kk unless present. ptr1 receives kk's bucket, ptr2 its chain item (nullptr when
  // the bucket holds kk directly); together they address kk's value. True when inserted.
  bool Insert2(std::int32_t kk, int& ptr1, THash1Item*& ptr2);
  bool Insert(std::int32_t kk);
  bool KeyPresent(std::int32_t kk) const;
  void SetValue(int ptr1, THash1Item* ptr2, std::int32_t value);
  std::int32_t GetValue(int ptr1, const THash1Item* ptr2) const;

  // Walk over all keys: ascending buckets, each chain in insertion order. Both return
  // whether there is a current key.
  bool IterateBegin();
  bool IterateNext();
  std::int32_t IterateGetKey() const;
  std::int32_t IterateGetValue() const;

  int Hbits() const { return fHbits; }
  int Hdim() const { return fHdim; }
  int nkeys() const { return fNKeys; }

 private:
  enum : std::uint8_t { kEmpty = 0, kDirect = 1, kChain = 2 };

  int BucketOf(std::int32_t kk) const {
    return static_cast<int>(static_cast<std::uint32_t>(kk) & static_cast<std::uint32_t>(fHdim - 1));
  }
  THash1Item* NewItem(std::int32_t key, std::int32_t value);

  int fHbits;
  int fHdim;
  // Per bucket: the directly held key (state 1) or the chain's first item (state 2).
  std::vector<std::int32_t> fMainKeys;
  std::vector<THash1Item*> fMainChains;  // unowned; items live in fItems
  std::vector<std::uint8_t> fMainKeysUse;
  std::vector<std::int32_t> fMainKeysValue;
  std::deque<THash1Item> fItems;  // owns every chain item; a deque keeps their addresses
  int fIteratePtr1 = -1;
  THash1Item* fIteratePtr2 = nullptr;
  int fNKeys = 0;
};

}  // namespace tw
