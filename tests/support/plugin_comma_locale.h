// For tests of number formatting: switches LC_NUMERIC of the process to a German locale,
// whose decimal separator is a comma, and back to "C" when the guard ends.
#pragma once

namespace tw::test {

class TCommaDecimalLocale {
 public:
  // Uses an installed German locale, or builds one with localedef in a private directory.
  TCommaDecimalLocale();
  ~TCommaDecimalLocale();
  TCommaDecimalLocale(const TCommaDecimalLocale&) = delete;
  TCommaDecimalLocale& operator=(const TCommaDecimalLocale&) = delete;

  // False when no such locale could be had (the test should skip).
  bool Active() const { return fActive; }

 private:
  bool fActive = false;
};

}  // namespace tw::test
