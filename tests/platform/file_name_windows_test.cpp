// File names on Windows: cache keys fold case as the file system compares names, 8-bit names
// come through the ANSI code page, UTF-16 names pass unchanged.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/file_name.h"

namespace {

TEST(FileNameWindows, KeysFoldCaseOrdinally) {
  struct TCase {
    std::u16string a, b;
    bool same;
  };
  for (const TCase& c : {
           TCase{u"C:\\Pics\\a.tif", u"c:\\PICS\\A.TIF", true},
           TCase{u"C:\\\u00E4\u00F6.tif", u"C:\\\u00C4\u00D6.TIF", true},
           TCase{u"C:\\\u0434.tif", u"C:\\\u0414.tif", true},
           // No expansion, no normalisation: sharp s is not "SS", composed is not decomposed.
           TCase{u"C:\\stra\u00DFe.tif", u"C:\\STRASSE.tif", false},
           TCase{u"C:\\\u00E4.tif", u"C:\\a\u0308.tif", false},
           TCase{u"C:\\a.tif", u"C:\\b.tif", false},
       }) {
    EXPECT_EQ(c.same, tw::FileNameKey(c.a) == tw::FileNameKey(c.b))
        << std::string(c.a.begin(), c.a.end());
  }
  EXPECT_EQ(tw::FileNameKey(u"x\xD800y"), u"X\xD800Y");
}

TEST(FileNameWindows, EightBitNamesUseTheAnsiCodePage) {
  // The ANSI code page's own bytes for "ä" come back as U+00E4 whatever the page is.
  const wchar_t wide[] = L"\u00E4.tif";
  char ansi[16] = {};
  BOOL lossy = FALSE;
  const int length =
      WideCharToMultiByte(CP_ACP, 0, wide, -1, ansi, sizeof ansi, nullptr, &lossy);
  if (length <= 0 || lossy) GTEST_SKIP() << "the ANSI code page has no a-umlaut";
  EXPECT_EQ(u"\u00E4.tif", tw::FileNameFromHostBytes(ansi));
  EXPECT_EQ(u"plain.tif", tw::FileNameFromHostBytes("plain.tif"));
}

TEST(FileNameWindows, UnitsPassUnchangedAndBaseNamesSplitAtEitherSlash) {
  EXPECT_EQ(std::u16string(u"a\xDC80.tif"), tw::FileNameFromHostUnits(u"a\xDC80.tif").value());
  EXPECT_EQ(u"c.tif", tw::BaseFileName(u"C:\\a/b\\c.tif"));
  EXPECT_EQ(u"c.tif", tw::BaseFileName(u"C:c.tif"));
}

}  // namespace
