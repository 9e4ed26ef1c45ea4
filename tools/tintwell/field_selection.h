// Choosing the columns: every field of the plugin, or those named (or numbered) by the user.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/tintwell/plugin_library.h"

namespace tw::host {

// Each item is a field name (exact, else without regard to case) or a field index. On an
// unknown item returns nothing and names it in error.
std::optional<std::vector<TFieldInfo>> SelectFields(const std::vector<TFieldInfo>& available,
                                                    const std::vector<std::string>& selection,
                                                    std::string& error);

}  // namespace tw::host
