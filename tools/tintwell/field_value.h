// One answered field: the plugin's result code and the value it wrote, decoded from the
// host's value buffer according to that code.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tw::host {

// The size, in bytes, of the value buffer a file manager hands to the plugin.
inline constexpr int kValueBufferSize = 2049;

struct TFieldValue {
  int code = 0;              // the plugin's answer: a type code, 0 delayed, or negative
  std::int64_t integer = 0;  // codes 1, 2 and 6
  double number = 0;         // code 3
  std::string text;          // codes 3 (the plugin's own rendering), 8 and 11; UTF-8
};

// Decodes what the plugin wrote for a result code; the buffer is read only within its bounds.
TFieldValue DecodeFieldValue(int code, std::span<const std::uint8_t> buffer);

// The value for a table or TSV cell: the number, yes/no, the text; empty for an empty field,
// "delayed" for a delayed one, "error N" for any other negative code.
std::string CellText(const TFieldValue& value);

// The value as a JSON value: number, true/false, string, null or "delayed".
std::string JsonValue(const TFieldValue& value);

}  // namespace tw::host
