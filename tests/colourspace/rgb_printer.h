// Prints TRGB values readably in test failure messages.
#pragma once

#include <ostream>

#include "imageio/bitmap.h"

namespace tw {

inline void PrintTo(const TRGB& c, std::ostream* os) {
  *os << "(r " << int{c.r} << ", g " << int{c.g} << ", b " << int{c.b} << ")";
}

}  // namespace tw
