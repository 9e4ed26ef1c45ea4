// File stamps on Windows: the raw FILETIME is the time key, the date number is its local
// time, and only files (not folders, devices or pipes) are regular.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/file_stamp.h"
#include "platform/utf.h"
#include "support/special_files.h"
#include "support/temp_dir.h"

namespace {

tw::TFileStamp Stamp(const std::string& path) {
  return tw::ReadFileStamp(tw::Utf8ToUtf16(path));
}

TEST(FileStampWindows, TimeKeyIsTheFileTimeAndDateIsItsLocalTime) {
  const tw::test::TTempDir dir("tw-stamp");
  const std::string file = dir.Path("a.tif");
  std::ofstream(file, std::ios::binary) << std::string(1234, 'x');
  ASSERT_TRUE(tw::test::SetLastWriteTime(file, 1'600'000'000, 500'000'300));

  const tw::TFileStamp stamp = Stamp(file);
  EXPECT_TRUE(stamp.Found);
  EXPECT_TRUE(stamp.IsRegular);
  EXPECT_EQ(1234, stamp.Size);
  // 100-nanosecond units since 1601: the 300 ns survive as 3 units.
  EXPECT_EQ(116'444'736'000'000'000 + 16'000'000'000'000'000 + 5'000'003, stamp.TimeKey);
  // 2020-09-13 12:26:40.500 UTC, moved by the machine's time-zone offset (whole quarter
  // hours, at most 14 hours).
  const double offsetHours =
      (stamp.DateTime - tw::EncodeDateTime(2020, 9, 13, 12, 26, 40, 500)) * 24;
  EXPECT_LE(std::abs(offsetHours), 14.0);
  EXPECT_NEAR(offsetHours * 4, std::round(offsetHours * 4), 1e-6);
}

TEST(FileStampWindows, FoldersDevicesAndPipesAreNotRegularFiles) {
  const tw::test::TTempDir dir("tw-stamp-kinds");
  const std::string folder = dir.Path("folder.tif");
  std::filesystem::create_directory(folder);
  EXPECT_TRUE(Stamp(folder).Found);
  EXPECT_FALSE(Stamp(folder).IsRegular);

  const tw::test::TNamedPipe pipe(dir.Path("pipe.tif"));
  ASSERT_TRUE(pipe.Ok());
  EXPECT_FALSE(tw::IsRegularFile(tw::Utf8ToUtf16(pipe.Path())));
  EXPECT_FALSE(tw::IsRegularFile(tw::Utf8ToUtf16(tw::test::NullDevicePath())));

  EXPECT_FALSE(Stamp(dir.Path("missing.tif")).Found);
  EXPECT_FALSE(Stamp("").Found);
  // A wildcard names no file, even where a file would match it.
  std::ofstream(dir.Path("b.tif")) << "x";
  EXPECT_FALSE(Stamp(dir.Path("?.tif")).Found);
}

}  // namespace
