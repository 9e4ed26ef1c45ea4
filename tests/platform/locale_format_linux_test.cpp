// The decimal separator comes from the process's current locale. Linux only: Windows takes it
// from the user's regional settings (locale_format_windows_test.cpp).
#include "platform/locale_format.h"

#include <gtest/gtest.h>

#include <clocale>

#include "tests/support/plugin_comma_locale.h"

namespace {

TEST(LocaleFormat, DecimalSeparatorFollowsTheCurrentLocale) {
  std::setlocale(LC_NUMERIC, "C");
  EXPECT_EQ(u".", tw::DecimalSeparator());
  {
    tw::test::TCommaDecimalLocale comma;
    if (!comma.Active()) GTEST_SKIP() << "no locale with a decimal comma";
    EXPECT_EQ(u",", tw::DecimalSeparator());
  }
  EXPECT_EQ(u".", tw::DecimalSeparator());
}

}  // namespace
