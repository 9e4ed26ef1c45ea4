// File names on Linux: cache keys are the names themselves (names tell case apart), and base
// names split at slashes only (a backslash is an ordinary character there).
#include <gtest/gtest.h>

#include "platform/file_name.h"

namespace {

TEST(FileNameLinux, KeysAreExact) {
  EXPECT_NE(tw::FileNameKey(u"/p/a.tif"), tw::FileNameKey(u"/p/A.tif"));
  EXPECT_EQ(u"/p/a.tif", tw::FileNameKey(u"/p/a.tif"));
}

TEST(FileNameLinux, BaseNamesSplitAtSlashesOnly) {
  EXPECT_EQ(u"c.tif", tw::BaseFileName(u"/a/b/c.tif"));
  EXPECT_EQ(u"b\\c.tif", tw::BaseFileName(u"/a/b\\c.tif"));
  EXPECT_EQ(u"c.tif", tw::BaseFileName(u"c.tif"));
}

}  // namespace
