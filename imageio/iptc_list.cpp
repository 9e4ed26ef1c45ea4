#include "imageio/iptc_list.h"

#include <cstring>

namespace tw {

bool TIPTCList::LoadFromStandardBuffer(const uint8_t* data, size_t length) {
  if (!data || length == 0) return false;
  // A Photoshop APP13 segment wraps the records in resource blocks; find the first record.
  const uint8_t* start = data;
  size_t size = length;
  static const char kPhotoshop[] = "Photoshop 3.0";
  if (length > sizeof(kPhotoshop) && std::memcmp(data, kPhotoshop, sizeof(kPhotoshop)) == 0) {
    const void* marker = std::memchr(data, 0x1C, length);
    if (!marker) return false;
    start = static_cast<const uint8_t*>(marker);
    size = length - static_cast<size_t>(start - data);
  }
  if (size < 5 || start[0] != 0x1C) return false;
  fRaw.assign(start, start + size);
  return true;
}

}  // namespace tw
