#include "platform/locale_format.h"

#include <windows.h>

namespace tw {

std::u16string DecimalSeparator() {
  // The separator the user chose in the regional settings (at most three characters).
  wchar_t separator[8] = {};
  const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8);
  if (length <= 1) return u".";
  return std::u16string(separator, separator + length - 1);
}

}  // namespace tw
