// Windows: the plugin writes the decimal separator of the user's regional settings, so the
// guard sets that (for the test's user, in the registry) and puts the old one back.
#include <windows.h>

#include <string>

#include "tests/support/plugin_comma_locale.h"

namespace tw::test {
namespace {

std::wstring gSaved;

}  // namespace

TCommaDecimalLocale::TCommaDecimalLocale() {
  wchar_t separator[8] = {};
  if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8) <= 0) return;
  gSaved = separator;
  fActive = SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, L",") != 0;
}

TCommaDecimalLocale::~TCommaDecimalLocale() {
  if (fActive) SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, gSaved.c_str());
}

}  // namespace tw::test
