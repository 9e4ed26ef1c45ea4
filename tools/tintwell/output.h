// Writing the answers as an aligned table, tab-separated values or JSON lines.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tools/tintwell/field_value.h"
#include "tools/tintwell/options.h"
#include "tools/tintwell/plugin_library.h"

namespace tw::host {

struct TOutputRow {
  std::string file;                 // as displayed
  std::vector<TFieldValue> values;  // one per column
};

void WriteRows(std::ostream& out, TOutputFormat format, const std::vector<TFieldInfo>& columns,
               const std::vector<TOutputRow>& rows);

void WriteFieldList(std::ostream& out, const std::vector<TFieldInfo>& fields);

}  // namespace tw::host
