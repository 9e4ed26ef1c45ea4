/*
 * Keeps marker types and payloads in two parallel vectors with the same index order; every add and
 * delete changes both, so an index names the same marker in each.
 */
#include "imageio/marker_list.h"

namespace tw {

void TImgMarkerList::AddMarker(uint8_t type, const uint8_t* data, int length) {
  // A length of 70000 keeps 70000 - 65536 = 4464 bytes.
  const size_t size = static_cast<uint16_t>(length);
  fType.push_back(type);
  fData.emplace_back(data, data + (data ? size : 0));
}

int TImgMarkerList::IndexOf(uint8_t type) const {
  for (size_t i = 0; i < fType.size(); ++i)
    if (fType[i] == type) return static_cast<int>(i);
  return -1;
}

void TImgMarkerList::DeleteMarker(int index) {
  if (index < 0 || index >= Count()) return;
  fType.erase(fType.begin() + index);
  fData.erase(fData.begin() + index);
}

void TImgMarkerList::DeleteMarkerInstances(uint8_t type) {
  // Walks backwards so each deletion shifts only entries already visited.
  for (int i = Count() - 1; i >= 0; --i)
    if (fType[static_cast<size_t>(i)] == type) DeleteMarker(i);
}

void TImgMarkerList::Clear() {
  fType.clear();
  fData.clear();
}

}  // namespace tw
