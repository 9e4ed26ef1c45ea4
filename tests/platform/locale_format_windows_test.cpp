// The decimal separator comes from the user's regional settings, whatever the C locale says.
#include <windows.h>

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "platform/locale_format.h"
#include "tests/support/plugin_comma_locale.h"

namespace {

// The expected separator comes from the user's regional settings through GetLocaleInfoEx, so the
// test holds on any machine.
TEST(LocaleFormat, DecimalSeparatorFollowsTheUsersRegionalSettings) {
  wchar_t usual[8] = {};
  ASSERT_GT(GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, usual, 8), 0);
  const std::u16string before(usual, usual + std::wcslen(usual));
  EXPECT_EQ(before, tw::DecimalSeparator());
  // With the C locale forced to "C", a separator read from the C runtime would be ".", so any
  // other result must come from the regional settings.
  std::setlocale(LC_NUMERIC, "C");
  {
    tw::test::TCommaDecimalLocale comma;
    if (!comma.Active()) GTEST_SKIP() << "the regional settings cannot be changed here";
    EXPECT_EQ(u",", tw::DecimalSeparator()) << "the C locale does not decide";
  }
  EXPECT_EQ(before, tw::DecimalSeparator());
}

}  // namespace
