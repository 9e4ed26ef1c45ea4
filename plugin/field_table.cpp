/*
 * Fills the host's 8-bit buffers with the detect string and with each field's name, taken from the
 * tables in field_table.h.
 */
#include "plugin/field_table.h"

#include <algorithm>
#include <cstring>

namespace tw {

void CopyToAnsiBuffer(std::string_view text, char* buffer, int maxlen) {
  if (buffer == nullptr || maxlen < 1) return;
  // Because maxlen is at least 1 here, one byte is always left for the terminator.
  const std::size_t count = std::min(text.size(), static_cast<std::size_t>(maxlen - 1));
  if (count > 0) std::memcpy(buffer, text.data(), count);
  buffer[count] = '\0';
}

void GetDetectString(char* detectString, int maxlen) {
  CopyToAnsiBuffer(kDetectString, detectString, maxlen);
}

int GetSupportedField(int fieldIndex, char* fieldName, char* units, int maxlen) {
  if (!IsKnownField(fieldIndex)) return kTypeNoMoreFields;
  const auto index = static_cast<uint32_t>(fieldIndex);
  // The units buffer gets the same maxlen as the name and always receives an empty string.
  CopyToAnsiBuffer({}, units, maxlen);
  CopyToAnsiBuffer(FieldNames[index], fieldName, maxlen);
  return FieldTypes[index];
}

}  // namespace tw
