// --why: for each file, every field the plugin left empty and the reason. The fields come
// from the plugin as a file manager sees them; the reasons from asking the readers directly.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tools/tintwell/field_value.h"
#include "tools/tintwell/plugin_library.h"

namespace tw::host {

// The reason each empty field of the file at path is empty, one per entry of values (empty
// for a field that has a value).
std::vector<std::string> EmptyFieldReasons(const std::string& path,
                                           const std::vector<TFieldInfo>& columns,
                                           const std::vector<TFieldValue>& values);

// "FILE" and then "  FIELD: reason" for each empty field, or "  no field is empty".
void WriteWhy(std::ostream& out, const std::string& display,
              const std::vector<TFieldInfo>& columns, const std::vector<std::string>& reasons);

}  // namespace tw::host
