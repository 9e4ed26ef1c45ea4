// IPTC records of a file. Nothing the plugin reports depends on them, so the block is kept
// as it was found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tw {

class TIPTCList {
 public:
  // Takes a standard IPTC block (records starting with the tag marker 0x1C); false, and
  // nothing kept, for anything else.
  bool LoadFromStandardBuffer(const uint8_t* data, size_t length);
  void Clear() { fRaw.clear(); }
  bool IsEmpty() const { return fRaw.empty(); }
  const std::vector<uint8_t>& Raw() const { return fRaw; }

 private:
  std::vector<uint8_t> fRaw;
};

}  // namespace tw
