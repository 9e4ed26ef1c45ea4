// On Linux the table is compiled into the library as an array (cmake/Embed.cmake).
#include "platform/color_name_resource.h"

#include <cstddef>

namespace tw {

extern const unsigned char kHtmlColorResource[];
extern const std::size_t kHtmlColorResourceSize;

std::span<const unsigned char> ColorNameResource() {
  return {kHtmlColorResource, kHtmlColorResourceSize};
}

}  // namespace tw
