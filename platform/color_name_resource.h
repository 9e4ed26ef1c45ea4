// The colour name table's text ("RRGGBB=Name" lines), a resource of the library itself.
#pragma once

#include <span>

namespace tw {

// The resource's bytes, valid for the library's lifetime; empty when it cannot be found.
std::span<const unsigned char> ColorNameResource();

}  // namespace tw
