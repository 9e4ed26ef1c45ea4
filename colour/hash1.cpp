/*
 * Maps 32-bit keys to 32-bit values in a fixed array of buckets chosen by the key's low bits. Each
 * bucket is empty, holds one key and its value directly in the parallel vectors, or points to a
 * chain of items kept in fItems. Insert2 hands back a bucket and chain-item pair, and GetValue and
 * SetValue take that pair to reach the key's value. The walk keeps its own position in
 * fIteratePtr1 and fIteratePtr2, separate from any insert.
 */
#include "colour/hash1.h"

#include <stdexcept>

namespace tw {

THash1::THash1(int hbits) : fHbits(hbits) {
  // The limit is 30 bits so that 1 << hbits still fits an int; hbits 0 gives a single bucket that
  // every key shares.
  if (hbits < 0 || hbits > 30) throw std::invalid_argument("THash1: hash bits out of range");
  fHdim = 1 << hbits;
  const auto dim = static_cast<std::size_t>(fHdim);
  fMainKeys.assign(dim, 0);
  fMainChains.assign(dim, nullptr);
  fMainKeysUse.assign(dim, kEmpty);
  fMainKeysValue.assign(dim, 0);
}

THash1Item* THash1::NewItem(std::int32_t key, std::int32_t value) {
  THash1Item& item = fItems.emplace_back();
  item.key = key;
  item.value = value;
  return &item;
}

bool THash1::Insert2(std::int32_t kk, int& ptr1, THash1Item*& ptr2) {
  ptr2 = nullptr;
  // The mask takes the low hbits bits of the key as unsigned, so negative keys land in range too:
  // with hbits 4, key 0x23 goes to bucket 3.
  const int b = BucketOf(kk);
  const auto slot = static_cast<std::size_t>(b);
  ptr1 = b;
  switch (fMainKeysUse[slot]) {
    case kEmpty:
      fMainKeys[slot] = kk;
      fMainKeysUse[slot] = kDirect;
      break;
    case kDirect: {
      if (fMainKeys[slot] == kk) return false;
      // The bucket becomes a chain: the held key first, then the new one.
      THash1Item* first = NewItem(fMainKeys[slot], fMainKeysValue[slot]);
      THash1Item* second = NewItem(kk, 0);
      first->nextitem = second;
      // From here on the bucket's values live in the chain items. A pair taken earlier for the
      // held key, with ptr2 nullptr, no longer reaches that key's value.
      fMainChains[slot] = first;
      fMainKeysUse[slot] = kChain;
      ptr2 = second;
      break;
    }
    default: {
      THash1Item* item = fMainChains[slot];
      for (;;) {
        if (item->key == kk) {
          ptr2 = item;
          return false;
        }
        if (item->nextitem == nullptr) break;
        item = item->nextitem;
      }
      // Each new key goes at the chain's end, which keeps the insertion order for the walk.
      item->nextitem = NewItem(kk, 0);
      ptr2 = item->nextitem;
      break;
    }
  }
  ++fNKeys;
  return true;
}

bool THash1::Insert(std::int32_t kk) {
  int ptr1 = 0;
  THash1Item* ptr2 = nullptr;
  return Insert2(kk, ptr1, ptr2);
}

bool THash1::KeyPresent(std::int32_t kk) const {
  const auto slot = static_cast<std::size_t>(BucketOf(kk));
  switch (fMainKeysUse[slot]) {
    case kEmpty:
      return false;
    case kDirect:
      return fMainKeys[slot] == kk;
    default:
      for (const THash1Item* item = fMainChains[slot]; item != nullptr; item = item->nextitem)
        if (item->key == kk) return true;
      return false;
  }
}

void THash1::SetValue(int ptr1, THash1Item* ptr2, std::int32_t value) {
  if (ptr2 != nullptr)
    ptr2->value = value;
  else
    fMainKeysValue.at(static_cast<std::size_t>(ptr1)) = value;
}

std::int32_t THash1::GetValue(int ptr1, const THash1Item* ptr2) const {
  return ptr2 != nullptr ? ptr2->value : fMainKeysValue.at(static_cast<std::size_t>(ptr1));
}

bool THash1::IterateBegin() {
  fIteratePtr1 = -1;
  fIteratePtr2 = nullptr;
  return IterateNext();
}

bool THash1::IterateNext() {
  if (fIteratePtr2 != nullptr && fIteratePtr2->nextitem != nullptr) {
    fIteratePtr2 = fIteratePtr2->nextitem;
    return true;
  }
  fIteratePtr2 = nullptr;
  // The scan moves forward to the next occupied bucket. A direct bucket becomes current with
  // fIteratePtr2 nullptr, and a chained one starts at its first item.
  while (fIteratePtr1 < fHdim - 1) {
    ++fIteratePtr1;
    const auto slot = static_cast<std::size_t>(fIteratePtr1);
    if (fMainKeysUse[slot] == kDirect) return true;
    if (fMainKeysUse[slot] == kChain) {
      fIteratePtr2 = fMainChains[slot];
      return true;
    }
  }
  fIteratePtr1 = fHdim;  // past the last bucket: the walk has ended
  return false;
}

std::int32_t THash1::IterateGetKey() const {
  // A null fIteratePtr2 means the current key is held directly in bucket fIteratePtr1.
  return fIteratePtr2 != nullptr ? fIteratePtr2->key
                                 : fMainKeys.at(static_cast<std::size_t>(fIteratePtr1));
}

std::int32_t THash1::IterateGetValue() const {
  return fIteratePtr2 != nullptr ? fIteratePtr2->value
                                 : fMainKeysValue.at(static_cast<std::size_t>(fIteratePtr1));
}

}  // namespace tw
