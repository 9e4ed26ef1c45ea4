/*
 * Reads the decimal point of the current C locale through localeconv, falling back to "." when the
 * locale reports none.
 */
#include "platform/locale_format.h"

#include <clocale>

#include "platform/utf.h"

namespace tw {

std::u16string DecimalSeparator() {
  const lconv* conventions = std::localeconv();
  if (conventions == nullptr || conventions->decimal_point == nullptr ||
      conventions->decimal_point[0] == '\0') {
    return u".";
  }
  return Utf8ToUtf16(conventions->decimal_point);
}

}  // namespace tw
