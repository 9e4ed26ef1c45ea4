// The saved JPEG application and comment markers of a file, with their payloads, in file order.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tw {

class TImgMarkerList {
 public:
  int Count() const { return static_cast<int>(fType.size()); }
  uint8_t GetMarkerType(int index) const { return fType.at(static_cast<size_t>(index)); }
  int GetMarkerLength(int index) const {
    return static_cast<int>(fData.at(static_cast<size_t>(index)).size());
  }
  std::span<const uint8_t> GetMarkerData(int index) const {
    return fData.at(static_cast<size_t>(index));
  }
  // Appends a marker; the length is taken as an unsigned 16-bit value, as a segment holds.
  void AddMarker(uint8_t type, const uint8_t* data, int length);
  int IndexOf(uint8_t type) const;
  void DeleteMarker(int index);
  void DeleteMarkerInstances(uint8_t type);
  void Clear();

 private:
  std::vector<std::vector<uint8_t>> fData;
  std::vector<uint8_t> fType;
};

}  // namespace tw
