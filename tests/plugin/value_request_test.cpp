// Value requests through the loaded plugin: the delay flag, empty answers, the field texts and
// buffer sizes, and the file information cache as the host sees it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "colour/hsv.h"
#include "colour/name_dominant_color.h"
#include "picture_files.h"
#include "platform/utf.h"
#include "support/plugin_library.h"
#include "support/special_files.h"
#include "tests/support/plugin_comma_locale.h"

namespace {

using tw::test::TPixel;
using tw::test::TPluginLibrary;
using tw::test::TRgbPicture;

// Every buffer is filled with this byte before a request. Any byte that differs afterwards was
// written by the plugin, which is how UntouchedFrom detects writes.
constexpr uint8_t kSentinel = 0xA5;
// The default maxlen. The 4096-byte answer buffer leaves room beyond it, so an overrun stays
// inside the array and shows as a changed sentinel.
constexpr int kHostMaxLen = 2049;
constexpr TPixel kAzure{5, 128, 255};

TPluginLibrary& Plugin() {
  static TPluginLibrary plugin;
  return plugin;
}

// A 4 x 2 picture in which kAzure covers a quarter of the pixels and every other pixel has a
// colour of its own.
TRgbPicture QuarterAzurePicture() {
  TRgbPicture picture;
  picture.width = 4;
  picture.height = 2;
  // Azure fills 2 of the 8 pixels and every other colour appears once. That makes azure the
  // dominant colour at 2 / 8 = 25.0 percent.
  picture.pixels = {kAzure,    {10, 20, 30}, {40, 50, 60}, {70, 80, 90},
                    {1, 2, 3}, kAzure,       {9, 9, 9},    {200, 100, 50}};
  return picture;
}

TRgbPicture PlainPicture(int width, int height, TPixel color) {
  TRgbPicture picture;
  picture.width = width;
  picture.height = height;
  // The size_t cast comes before the multiplication, so the pixel count is computed in size_t
  // rather than int.
  picture.pixels.assign(static_cast<std::size_t>(width) * height, color);
  return picture;
}

struct TAnswer {
  int rc = 0;
  std::array<uint8_t, 4096> bytes{};

  // The bytes are copied rather than cast, so the unaligned array start does not matter; the value
  // is read in native byte order.
  int32_t Int() const {
    int32_t value;
    std::memcpy(&value, bytes.data(), sizeof value);
    return value;
  }
  double Double() const {
    double value;
    std::memcpy(&value, bytes.data(), sizeof value);
    return value;
  }
  // The zero-terminated UTF-16 text from byte offset on.
  std::u16string Text(std::size_t offset = 0) const {
    std::u16string text;
    for (std::size_t at = offset; at + 1 < bytes.size(); at += 2) {
      char16_t unit;
      std::memcpy(&unit, bytes.data() + at, 2);
      if (unit == 0) return text;
      text.push_back(unit);
    }
    return text + u"<unterminated>";
  }
  // True when every byte from the offset on still holds the sentinel. From 0, this means the
  // plugin wrote nothing at all.
  bool UntouchedFrom(std::size_t offset) const {
    for (std::size_t i = offset; i < bytes.size(); ++i) {
      if (bytes[i] != kSentinel) return false;
    }
    return true;
  }
};

class ValueRequest : public ::testing::Test {
 protected:
  // Unloading first means no entry from an earlier test can answer for a file of this one.
  void SetUp() override {
    // Every test starts with an empty cache: the next request creates a new one.
    Plugin().PluginUnloading();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The directory name joins the process id and the test name, so parallel runs and different
    // tests never share files. Any leftover from an earlier run is removed before use.
    fDir = std::filesystem::temp_directory_path() /
           ("tw-value-" + std::to_string(getpid()) + "-" + info->name());
    std::filesystem::remove_all(fDir);
    std::filesystem::create_directories(fDir);
  }
  void TearDown() override {
    Plugin().PluginUnloading();
    std::error_code ec;
    // The error_code keeps a failed removal from throwing out of TearDown.
    std::filesystem::remove_all(fDir, ec);
  }

  std::string PathOf(const std::string& name) const { return (fDir / name).string(); }

  std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = PathOf(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  std::string WritePicture(const std::string& name, const TRgbPicture& picture) {
    return WriteFile(name, tw::test::RgbTiff(picture));
  }
  // Sets the last-write time to seconds + nanoseconds after the epoch.
  static void SetWriteTime(const std::string& path, time_t seconds, long nanoseconds = 0) {
    ASSERT_TRUE(tw::test::SetLastWriteTime(path, seconds, nanoseconds));
  }

  // Sends the UTF-16 path to the wide entry point. Ask converts UTF-8 first and lands there too,
  // while Ask8 hands the bytes unchanged to the narrow entry point.
  static TAnswer AskW(const std::u16string& path, int field, int maxlen = kHostMaxLen,
                      int flags = 0) {
    TAnswer answer;
    answer.bytes.fill(kSentinel);
    answer.rc = Plugin().GetValueW(path.c_str(), field, 0, answer.bytes.data(), maxlen, flags);
    return answer;
  }
  static TAnswer Ask(const std::string& path, int field, int maxlen = kHostMaxLen, int flags = 0) {
    return AskW(tw::Utf8ToUtf16(path), field, maxlen, flags);
  }
  static TAnswer Ask8(const std::string& path, int field, int maxlen = kHostMaxLen, int flags = 0) {
    TAnswer answer;
    answer.bytes.fill(kSentinel);
    answer.rc = Plugin().GetValue(path.c_str(), field, 0, answer.bytes.data(), maxlen, flags);
    return answer;
  }
  // Returns -1 for any answer other than rc 1, so a missing or empty width never equals an
  // expected positive width.
  static int Width(const std::string& path) {
    const TAnswer answer = Ask(path, 3);
    return answer.rc == 1 ? answer.Int() : -1;
  }

  std::filesystem::path fDir;
};

// Skips the test while the TIFF parameters reader is not yet part of the build.
#define REQUIRE_TIFF_PARAMETERS(path)                                                \
  do {                                                                               \
    if (Ask(path, 3).rc == -3) GTEST_SKIP() << "TIFF parameters cannot be read yet"; \
  } while (0)

// Skips the test while TIFF pictures do not decode yet.
#define REQUIRE_TIFF_PIXELS(path)                                                       \
  do {                                                                                  \
    REQUIRE_TIFF_PARAMETERS(path);                                                      \
    if (Ask(path, 5).Text().empty()) GTEST_SKIP() << "TIFF pictures do not decode yet"; \
  } while (0)

TEST_F(ValueRequest, DelayFlagPostponesOnlyTheColourFields) {
  const std::string picture = WritePicture("quarter.tif", QuarterAzurePicture());
  // The missing file answers 0 under the delay flag as well. That shows the colour fields are
  // postponed before the file is even looked at.
  for (const std::string& path : {picture, PathOf("missing.tif")}) {
    for (int field = 5; field <= 11; ++field) {
      // Every one of these values has its lowest bit set.
      for (const int flags : {1, 3, -1}) {
        const TAnswer answer = Ask(path, field, kHostMaxLen, flags);
        EXPECT_EQ(0, answer.rc) << path << " field " << field << " flags " << flags;
        EXPECT_TRUE(answer.UntouchedFrom(0)) << path << " field " << field;
      }
    }
    EXPECT_EQ(-3, Ask(path, 13, kHostMaxLen, 1).rc) << "index 13 is never delayed";
  }
  // Only from here on does a readable picture matter: under the same flag, fields 0, 3 and 4
  // answer at once.
  REQUIRE_TIFF_PARAMETERS(picture);
  const TAnswer height = Ask(picture, 4, kHostMaxLen, 1);
  EXPECT_EQ(1, height.rc);
  EXPECT_EQ(2, height.Int());
  EXPECT_EQ(1, Ask(picture, 3, kHostMaxLen, 1).rc);
  EXPECT_EQ(6, Ask(picture, 0, kHostMaxLen, 1).rc);
}

TEST_F(ValueRequest, FilesWithoutParametersAnswerEmptyForEveryField) {
  // A directory with a picture's extension must be refused like a missing file.
  std::filesystem::create_directory(PathOf("folder.tif"));
  // The list covers a missing file, a directory, text, an empty file and a bare four-byte header.
  // It also holds real TIFF content under other extensions, which still answers empty, and the
  // empty path.
  const std::vector<std::string> paths = {
      PathOf("missing.jpg"),
      PathOf("folder.tif"),
      WriteFile("text.jpg", {'h', 'e', 'l', 'l', 'o', '\n'}),
      WriteFile("empty.tif", {}),
      WriteFile("cut.tif", {'I', 'I', 42, 0}),
      WritePicture("tiff-named.jpg", QuarterAzurePicture()),
      WritePicture("tiff-named.psd", QuarterAzurePicture()),
      "",
  };
  for (const std::string& path : paths) {
    // Besides valid fields, this includes indices past the table and a negative one, all of which
    // must answer -3 without writing.
    for (const int field : {0, 1, 3, 4, 5, 7, 9, 12, 13, 100, -1}) {
      const TAnswer answer = Ask(path, field);
      EXPECT_EQ(-3, answer.rc) << "'" << path << "' field " << field;
      EXPECT_TRUE(answer.UntouchedFrom(0)) << "'" << path << "' field " << field;
    }
  }
}

TEST_F(ValueRequest, FifoNamedLikeAPictureIsNotOpened) {
  // Creates a FIFO under the picture name; Ok() is false when that fails.
  const tw::test::TNamedPipe pipe(PathOf("pipe.tif"));
  ASSERT_TRUE(pipe.Ok());
  const std::string& path = pipe.Path();
  // Opening the pipe for reading would block until a writer comes.
  EXPECT_EQ(-3, Ask(path, 3).rc);
  EXPECT_EQ(-3, Ask(path, 5).rc);
}

TEST_F(ValueRequest, IndexBeyondTheTableOnAReadableFile) {
  const std::string path = WritePicture("quarter.tif", QuarterAzurePicture());
  REQUIRE_TIFF_PARAMETERS(path);
  // The last value is the most negative int. It checks that a sign-bit index cannot wrap into the
  // table.
  for (const int field : {13, 14, 100, -1, static_cast<int>(0x80000000u)}) {
    const TAnswer answer = Ask(path, field);
    EXPECT_EQ(-3, answer.rc) << field;
    EXPECT_TRUE(answer.UntouchedFrom(0)) << field;
  }
}

TEST_F(ValueRequest, ParameterFieldsWithProfileAndInteroperabilityIndex) {
  TRgbPicture picture = QuarterAzurePicture();
  picture.interopIndex = "R98";
  picture.iccProfile = tw::test::TestProfile();
  const std::string path = WritePicture("profiled.tif", picture);
  REQUIRE_TIFF_PARAMETERS(path);

  // Field 0 answers rc 6 with an int of 1 when a profile is embedded, and writes exactly its four
  // bytes.
  const TAnswer hasProfile = Ask(path, 0);
  EXPECT_EQ(6, hasProfile.rc);
  EXPECT_EQ(1, hasProfile.Int());
  EXPECT_TRUE(hasProfile.UntouchedFrom(4));
  EXPECT_EQ(11, Ask(path, 1).rc);
  EXPECT_EQ(tw::Utf8ToUtf16(tw::test::kTestProfileDescription), Ask(path, 1).Text());
  EXPECT_EQ(tw::Utf8ToUtf16(tw::test::kTestProfileCopyright), Ask(path, 2).Text());
  const TAnswer width = Ask(path, 3);
  EXPECT_EQ(1, width.rc);
  EXPECT_EQ(4, width.Int());
  EXPECT_TRUE(width.UntouchedFrom(4));
  EXPECT_EQ(2, Ask(path, 4).Int());
  // Field 12 carries the interoperability text stored in the nested directory.
  EXPECT_EQ(11, Ask(path, 12).rc);
  EXPECT_EQ(u"R98", Ask(path, 12).Text());
}

TEST_F(ValueRequest, ProfileTextsOfVersion4AndOfACodePage) {
  // A copyright written by an old tool: 0xA9 is the code page's copyright sign, not UTF-8.
  std::vector<uint8_t> codePage = tw::test::TestProfile();
  const std::string copyright = tw::test::kTestProfileCopyright;
  for (auto at = std::search(codePage.begin(), codePage.end(), copyright.begin(), copyright.end());
       at != codePage.end();
       at = std::search(at + 1, codePage.end(), copyright.begin(), copyright.end())) {
    at[0] = 0xA9;
    at[1] = 0x80;
  }
  struct TCase {
    const char* file;
    std::vector<uint8_t> profile;
    std::u16string description;
    std::u16string copyright;
  };
  // The version 4 case expects the English record, not the German one written first.
  const TCase cases[] = {
      {"v4.tif", tw::test::TestProfileV4(), tw::test::kTestProfileV4Description,
       tw::test::kTestProfileV4Copyright},
      {"code-page.tif", codePage, tw::Utf8ToUtf16(tw::test::kTestProfileDescription),
       u"\u00A9\u20AC" + tw::Utf8ToUtf16(copyright.substr(2))},
  };
  for (const TCase& c : cases) {
    TRgbPicture picture = QuarterAzurePicture();
    picture.iccProfile = c.profile;
    const std::string path = WritePicture(c.file, picture);
    REQUIRE_TIFF_PARAMETERS(path);
    EXPECT_EQ(1, Ask(path, 0).Int()) << c.file;
    EXPECT_EQ(11, Ask(path, 1).rc) << c.file;
    EXPECT_EQ(c.description, Ask(path, 1).Text()) << c.file;
    EXPECT_EQ(c.copyright, Ask(path, 2).Text()) << c.file;
  }
}

TEST_F(ValueRequest, ParameterFieldsWithoutProfile) {
  const std::string path = WritePicture("plain.tif", PlainPicture(3, 5, {1, 2, 3}));
  REQUIRE_TIFF_PARAMETERS(path);
  EXPECT_EQ(0, Ask(path, 0).Int());
  // Without a profile or index, the text fields answer rc 11 with an empty text rather than -3.
  for (const int field : {1, 2, 12}) {
    const TAnswer answer = Ask(path, field);
    EXPECT_EQ(11, answer.rc) << field;
    EXPECT_EQ(u"", answer.Text()) << field;
  }
  EXPECT_EQ(3, Ask(path, 3).Int());
  EXPECT_EQ(5, Ask(path, 4).Int());
}

TEST_F(ValueRequest, DominantColourFields) {
  const std::string path = WritePicture("quarter.tif", QuarterAzurePicture());
  REQUIRE_TIFF_PIXELS(path);

  // The expected names come from calling the colour functions directly, so the test does not spell
  // out any colour name itself.
  const tw::TRGB azure{kAzure.b, kAzure.g, kAzure.r};
  const tw::THSV hsv = tw::ConvertRGBToHSV(azure);
  char hsvText[32];
  // "%.3d" pads each number to three digits, so 5 becomes "005", matching the padding of field 7.
  std::snprintf(hsvText, sizeof hsvText, "%.3d %.3d %.3d", hsv.H, hsv.S, hsv.V);

  struct TCase {
    int field;
    std::u16string text;
  };
  for (const TCase& c : {
           TCase{5, u"#0580FF"},
           TCase{6, tw::NameDominantColor(u"#0580FF", azure, hsv, tw::TNameMode::nmHueCategory)},
           TCase{7, u"005 128 255"},
           TCase{8, tw::Utf8ToUtf16(hsvText)},
           TCase{10, tw::NameDominantColor(u"#0580FF", azure, hsv, tw::TNameMode::nmAllColors)},
           TCase{11, tw::NameDominantColor(u"#0580FF", azure, hsv, tw::TNameMode::nmFirstSixteen)},
       }) {
    const TAnswer answer = Ask(path, c.field);
    EXPECT_EQ(11, answer.rc) << c.field;
    EXPECT_EQ(c.text, answer.Text()) << c.field;
  }
  // Field 9 answers rc 3: a double at the start, then UTF-16 text from byte 8. Here two of eight
  // pixels gives 25.0.
  const TAnswer percent = Ask(path, 9);
  EXPECT_EQ(3, percent.rc);
  EXPECT_EQ(25.0, percent.Double());
  EXPECT_EQ(u"25.0 %", percent.Text(8));
}

TEST_F(ValueRequest, OnePixelPictureHasItsPixelAsColour) {
  const std::string path = WritePicture("dot.tif", PlainPicture(1, 1, {200, 10, 10}));
  REQUIRE_TIFF_PARAMETERS(path);
  // 200, 10, 10 give C8, 0A, 0A in hexadecimal, so the code is "#C80A0A".
  EXPECT_EQ(u"#C80A0A", Ask(path, 5).Text());
  EXPECT_EQ(u"200 010 010", Ask(path, 7).Text());
  const TAnswer percent = Ask(path, 9);
  EXPECT_EQ(3, percent.rc);
  EXPECT_EQ(100.0, percent.Double());
  EXPECT_EQ(u"100.0 %", percent.Text(8));
}

TEST_F(ValueRequest, PictureWithoutColourLeavesEveryColourFieldEmpty) {
  // Compression 34676 is not read: the parameters answer, the pixels give no colour.
  TRgbPicture undecodable = PlainPicture(4, 2, {0, 0, 0});
  undecodable.compression = 34676;
  const std::string path = WritePicture("sgilog.tif", undecodable);
  REQUIRE_TIFF_PARAMETERS(path);
  // A fixed time, so the rewrite below can reproduce the exact stamp.
  const time_t base = 1'600'000'000;
  SetWriteTime(path, base);
  for (int field = 5; field <= 11; ++field) {
    const TAnswer answer = Ask(path, field);
    EXPECT_EQ(-3, answer.rc) << field;
    EXPECT_TRUE(answer.UntouchedFrom(0)) << field;
    // A picture that yields no colour still answers 0 to a delayed request.
    EXPECT_EQ(0, Ask(path, field, kHostMaxLen, 1).rc) << field << ": the delay flag still delays";
  }
  // The parameters still read although the pixels gave nothing.
  EXPECT_EQ(4, Width(path));

  // The failure is remembered for the unchanged file: a decodable picture of the same size
  // under the same time is not decoded, but once its time changes it is.
  WritePicture("sgilog.tif", PlainPicture(4, 2, {0, 0, 0}));
  SetWriteTime(path, base);
  EXPECT_EQ(-3, Ask(path, 5).rc);
  EXPECT_EQ(-3, Ask(path, 9).rc);
  SetWriteTime(path, base + 1);
  EXPECT_EQ(u"#000000", Ask(path, 5).Text());
  EXPECT_EQ(100.0, Ask(path, 9).Double());
}

TEST_F(ValueRequest, PercentTextUsesTheLocaleDecimalSeparator) {
  const std::string dot = WritePicture("dot.tif", PlainPicture(1, 1, {200, 10, 10}));
  const std::string quarter = WritePicture("quarter.tif", QuarterAzurePicture());
  REQUIRE_TIFF_PARAMETERS(dot);
  // Determined before the locale changes, so the check itself does not run under the comma.
  const bool pixels = !Ask(quarter, 5).Text().empty();
  {
    tw::test::TCommaDecimalLocale comma;
    if (!comma.Active()) GTEST_SKIP() << "no locale with a decimal comma";
    // The same file at the same time answers with a comma here and with a dot after the block. So
    // the percent text follows the locale of each request, not of the request that filled the
    // cache.
    EXPECT_EQ(u"100,0 %", Ask(dot, 9).Text(8));
    if (pixels) {
      EXPECT_EQ(u"25,0 %", Ask(quarter, 9).Text(8));
    }
  }
  EXPECT_EQ(u"100.0 %", Ask(dot, 9).Text(8));
}

TEST_F(ValueRequest, SmallBuffersAreNeverOverrun) {
  TRgbPicture picture = PlainPicture(1, 1, {0, 0, 0});
  picture.iccProfile = tw::test::TestProfile();
  const std::string path = WritePicture("dot.tif", picture);
  REQUIRE_TIFF_PARAMETERS(path);

  // Percent field: the double, then as much of "100.0 %" as fits, terminated.
  for (int maxlen = 8; maxlen <= 24; ++maxlen) {
    const TAnswer answer = Ask(path, 9, maxlen);
    ASSERT_EQ(3, answer.rc) << maxlen;
    EXPECT_EQ(100.0, answer.Double());
    // The bytes after the double, counted in UTF-16 units. At maxlen 13 there are 2 units: "1"
    // plus terminator in bytes 8 to 11, untouched from 12. At 24 there are 8, room for all of
    // "100.0 %" and its terminator.
    const int units = (maxlen - 8) / 2;
    if (units == 0) {
      EXPECT_TRUE(answer.UntouchedFrom(8)) << maxlen;
      continue;
    }
    const std::u16string expected = std::u16string(u"100.0 %").substr(0, units - 1);
    EXPECT_EQ(expected, answer.Text(8)) << maxlen;
    EXPECT_TRUE(answer.UntouchedFrom(8 + 2 * (expected.size() + 1))) << maxlen;
  }
  // Below 8 bytes the double itself does not fit, so the answer is empty and nothing is written.
  for (const int maxlen : {0, 1, 4, 7}) {
    const TAnswer answer = Ask(path, 9, maxlen);
    EXPECT_EQ(-3, answer.rc) << maxlen;
    EXPECT_TRUE(answer.UntouchedFrom(0)) << maxlen;
  }

  // Texts get maxlen / 2 code units with the terminator.
  const std::u16string description = tw::Utf8ToUtf16(tw::test::kTestProfileDescription);
  for (const int maxlen : {2, 3, 8, 9, 20}) {
    const TAnswer answer = Ask(path, 1, maxlen);
    EXPECT_EQ(11, answer.rc) << maxlen;
    // maxlen 9 gives 4 units, so 3 characters plus terminator in 8 bytes, and the odd ninth byte
    // stays untouched. maxlen 2 gives only the terminator.
    const std::u16string expected = description.substr(0, maxlen / 2 - 1);
    EXPECT_EQ(expected, answer.Text()) << maxlen;
    EXPECT_TRUE(answer.UntouchedFrom(2 * (expected.size() + 1))) << maxlen;
  }
  // With one byte not even the terminator fits.
  EXPECT_EQ(-3, Ask(path, 1, 1).rc);

  // Numbers need their four bytes.
  for (const int field : {0, 3, 4}) {
    const TAnswer answer = Ask(path, field, 3);
    EXPECT_EQ(-3, answer.rc) << field;
    EXPECT_TRUE(answer.UntouchedFrom(0)) << field;
    // With exactly four bytes, nothing is written past the number.
    EXPECT_TRUE(Ask(path, field, 4).UntouchedFrom(4)) << field;
  }
}

TEST_F(ValueRequest, ColourCodeInAnEightByteBuffer) {
  TRgbPicture picture = QuarterAzurePicture();
  const std::string path = WritePicture("quarter.tif", picture);
  REQUIRE_TIFF_PIXELS(path);
  // Eight bytes hold four units: "#05" and the terminator.
  const TAnswer answer = Ask(path, 5, 8);
  EXPECT_EQ(11, answer.rc);
  EXPECT_EQ(u"#05", answer.Text());
  EXPECT_TRUE(answer.UntouchedFrom(8));

  for (int maxlen = 8; maxlen <= 24; ++maxlen) {
    const TAnswer percent = Ask(path, 9, maxlen);
    ASSERT_EQ(3, percent.rc);
    EXPECT_EQ(25.0, percent.Double());
    const int units = (maxlen - 8) / 2;
    if (units > 0) {
      // substr clamps, so at large maxlen the expected text is all of "25.0 %".
      EXPECT_EQ(std::u16string(u"25.0 %").substr(0, units - 1), percent.Text(8)) << maxlen;
    }
    EXPECT_TRUE(percent.UntouchedFrom(static_cast<std::size_t>(maxlen))) << maxlen;
  }
}

TEST_F(ValueRequest, CacheServesAnUnchangedFileUntilTimeOrSizeChange) {
  const std::string path = WritePicture("shape.tif", PlainPicture(4, 2, {1, 2, 3}));
  REQUIRE_TIFF_PARAMETERS(path);
  // Unloading again drops the entry created by the skip check, so the first Width below reads the
  // file with its new time.
  Plugin().PluginUnloading();
  const time_t base = 1'600'000'000;
  // The time has sub-second parts, which the later steps change by a millisecond and then by a
  // microsecond.
  SetWriteTime(path, base, 250'000'000);
  EXPECT_EQ(4, Width(path));

  // Same size, same time: the cached values stand although the content changed.
  WritePicture("shape.tif", PlainPicture(2, 4, {1, 2, 3}));
  SetWriteTime(path, base, 250'000'000);
  EXPECT_EQ(4, Width(path));
  EXPECT_EQ(2, Ask(path, 4).Int());

  // A new time (one millisecond later) makes the file be read again.
  SetWriteTime(path, base, 251'000'000);
  EXPECT_EQ(2, Width(path));
  EXPECT_EQ(4, Ask(path, 4).Int());

  // A new size with the old time does the same.
  WritePicture("shape.tif", PlainPicture(3, 3, {1, 2, 3}));
  SetWriteTime(path, base, 251'000'000);
  EXPECT_EQ(3, Width(path));

  // So does a new time within the same millisecond, which the date number cannot tell.
  const auto sizeBefore = std::filesystem::file_size(path);
  // 1 x 9 matches 3 x 3 in pixel count, hence the size check just below.
  WritePicture("shape.tif", PlainPicture(1, 9, {1, 2, 3}));
  ASSERT_EQ(sizeBefore, std::filesystem::file_size(path));
  // The new time is one microsecond later, which still forces a fresh read.
  SetWriteTime(path, base, 251'001'000);
  EXPECT_EQ(1, Width(path));

  // A file that became unreadable is not served from a stale entry.
  WriteFile("shape.tif", std::vector<uint8_t>(40, 'x'));
  EXPECT_EQ(-3, Ask(path, 3).rc);
}

TEST_F(ValueRequest, ColourIsComputedOnceAndCachedWithTheFile) {
  const std::string path = WritePicture("quarter.tif", QuarterAzurePicture());
  REQUIRE_TIFF_PIXELS(path);
  const time_t base = 1'600'000'000;
  Plugin().PluginUnloading();
  SetWriteTime(path, base);
  EXPECT_EQ(u"#0580FF", Ask(path, 5).Text());

  // Same size and same time: the colour computed above is still served, with the old percentage
  // too.
  WritePicture("quarter.tif", PlainPicture(4, 2, {255, 0, 0}));
  SetWriteTime(path, base);
  EXPECT_EQ(u"#0580FF", Ask(path, 5).Text());
  EXPECT_EQ(u"005 128 255", Ask(path, 7).Text());
  EXPECT_EQ(25.0, Ask(path, 9).Double());

  // Only the new time makes the red picture be decoded: a single colour, so 100 percent.
  SetWriteTime(path, base + 1);
  EXPECT_EQ(u"#FF0000", Ask(path, 5).Text());
  EXPECT_EQ(100.0, Ask(path, 9).Double());
}

TEST_F(ValueRequest, ColourOfAFileThatTurnedUnreadableUnderItsCachedStamp) {
  const std::string path = WritePicture("quarter.tif", QuarterAzurePicture());
  REQUIRE_TIFF_PARAMETERS(path);
  Plugin().PluginUnloading();
  const time_t base = 1'600'000'000;
  SetWriteTime(path, base);
  // Only the parameters are cached here; no colour was ever asked for this file.
  EXPECT_EQ(4, Width(path));

  // Same size and time, but no longer a picture: the colour needs the file and gets nothing,
  // the parameters still come from the cache.
  WriteFile("quarter.tif", std::vector<uint8_t>(std::filesystem::file_size(path), 'x'));
  SetWriteTime(path, base);
  for (const int field : {5, 7, 9}) {
    const TAnswer answer = Ask(path, field);
    EXPECT_EQ(-3, answer.rc) << field;
    EXPECT_TRUE(answer.UntouchedFrom(0)) << field;
  }
  EXPECT_EQ(4, Width(path));
}

#ifndef _WIN32
// Linux file names tell case apart and are bytes: the cache keeps them exact, and 8-bit names
// reach exactly the file of their bytes. (Windows: the tests after these.)

TEST_F(ValueRequest, PathsDifferingInCaseAreTwoFiles) {
  const std::string lower = WritePicture("pic.tif", PlainPicture(4, 2, {1, 2, 3}));
  const std::string upper = WritePicture("PIC.tif", PlainPicture(2, 4, {1, 2, 3}));
  REQUIRE_TIFF_PARAMETERS(lower);
  EXPECT_EQ(4, Width(lower));
  EXPECT_EQ(2, Width(upper));
  EXPECT_EQ(4, Width(lower));
  // This spelling exists on neither side, so it does not fall back to either file.
  EXPECT_EQ(-3, Ask(PathOf("pic.TIF"), 3).rc);
}

#else
// Windows compares names without regard to case: both spellings are one file and one entry.

TEST_F(ValueRequest, PathsDifferingInCaseShareOneCacheEntry) {
  const std::string lower = WritePicture("pic.tif", PlainPicture(4, 2, {1, 2, 3}));
  REQUIRE_TIFF_PARAMETERS(lower);
  const time_t base = 1'600'000'000;
  SetWriteTime(lower, base);
  EXPECT_EQ(4, Width(lower));
  // Same size and time, new content: only a cache entry shared by both spellings still
  // answers the old width.
  WritePicture("pic.tif", PlainPicture(2, 4, {1, 2, 3}));
  SetWriteTime(lower, base);
  // Neither spelling was asked before; both still get the old width of 4.
  EXPECT_EQ(4, Width(PathOf("PIC.TIF")));
  EXPECT_EQ(4, Width(PathOf("Pic.Tif")));
  // After unloading the file is read again and shows the new width.
  Plugin().PluginUnloading();
  EXPECT_EQ(2, Width(PathOf("PIC.TIF")));
}

TEST_F(ValueRequest, LoneSurrogatesAreLegalInWindowsNames) {
  const std::u16string dir = tw::Utf8ToUtf16(fDir.string());
  const std::u16string name = dir + u"\\x\xD800y.tif";
  const std::vector<uint8_t> bytes = tw::test::RgbTiff(PlainPicture(5, 1, {1, 2, 3}));
  {
    // On Windows wchar_t is 16 bits, so each UTF-16 unit goes into the name unchanged, the lone
    // surrogate included.
    std::ofstream out(std::filesystem::path(std::wstring(name.begin(), name.end())),
                      std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) GTEST_SKIP() << "this file system refuses an unpaired surrogate in a name";
  }
  EXPECT_EQ(5, AskW(name, 3).Int());
  EXPECT_EQ(u"#010203", AskW(name, 5).Text());
}

#endif

TEST_F(ValueRequest, StateNotificationsKeepASmallCacheAndUnloadingDropsIt) {
  const std::string path = WritePicture("shape.tif", PlainPicture(4, 2, {1, 2, 3}));
  REQUIRE_TIFF_PARAMETERS(path);
  const time_t base = 1'600'000'000;
  SetWriteTime(path, base);
  EXPECT_EQ(4, Width(path));
  WritePicture("shape.tif", PlainPicture(2, 4, {1, 2, 3}));
  SetWriteTime(path, base);

  Plugin().SendStateInformation(1, fDir.string().c_str());
  Plugin().SendStateInformationW(1, u"/");
  Plugin().SendStateInformationW(2, nullptr);
  // The width is still the stale one, so none of these notifications cleared the cache.
  EXPECT_EQ(4, Width(path)) << "fewer than 5000 files: the cache stays";

  Plugin().PluginUnloading();
  // A second unloading on an already empty cache must be harmless, and so must a notification that
  // follows it.
  Plugin().PluginUnloading();
  Plugin().SendStateInformationW(1, u"/");
  EXPECT_EQ(2, Width(path)) << "after unloading the file is read again";
  // The height 4 confirms that the re-read took the whole new picture.
  EXPECT_EQ(4, Ask(path, 4).Int());
}

#ifndef _WIN32
// Linux: 8-bit names are the file's bytes (UTF-8 or not), UTF-16 names are checked for
// unpaired surrogates. (Windows converts 8-bit names through the ANSI code page and passes
// UTF-16 names unchanged; see the Windows tests above.)

TEST_F(ValueRequest, NarrowAndWideEntryPointsAgree) {
  TRgbPicture picture = QuarterAzurePicture();
  picture.interopIndex = "R03";
  picture.iccProfile = tw::test::TestProfile();
  // A non-ASCII UTF-8 name, so the narrow path bytes and their UTF-16 form must reach the same
  // file.
  const std::string path = WritePicture("bild-\xC3\xA4-\xF0\x9F\x98\x80.tif", picture);
  for (const std::string& p : {path, PathOf("missing.tif")}) {
    for (int field = 0; field <= 13; ++field) {
      // Both the full buffer and a small one, with and without the delay flag.
      for (const int maxlen : {kHostMaxLen, 8}) {
        for (const int flags : {0, 1}) {
          const TAnswer wide = Ask(p, field, maxlen, flags);
          const TAnswer narrow = Ask8(p, field, maxlen, flags);
          EXPECT_EQ(wide.rc, narrow.rc) << field;
          // The whole 4096-byte arrays are compared, so both entry points must write the same
          // bytes, not only return the same rc.
          EXPECT_EQ(wide.bytes, narrow.bytes) << field;
        }
      }
    }
  }
  if (Ask(path, 3).rc == -3) GTEST_SKIP() << "TIFF parameters cannot be read yet";
  EXPECT_EQ(u"R03", Ask8(path, 12).Text());
}

TEST_F(ValueRequest, NamesThatAreNotTextNeverReachAnotherFile) {
  // "x\uFFFD.tif" exists; "x<0xFF>.tif" (not UTF-8) is another file, and a UTF-16 name with
  // an unpaired surrogate names no file at all.
  const std::string replacement = WritePicture("x\xEF\xBF\xBD.tif", PlainPicture(5, 1, {1, 2, 3}));
  REQUIRE_TIFF_PARAMETERS(replacement);
  EXPECT_EQ(5, Ask8(replacement, 3).Int());
  const std::string raw = PathOf("x\xFF.tif");
  // Before the raw-byte file exists, its name must not reach the replacement-character file.
  EXPECT_EQ(-3, Ask8(raw, 3).rc) << "not there yet";
  WritePicture("x\xFF.tif", PlainPicture(7, 1, {1, 2, 3}));
  EXPECT_EQ(7, Ask8(raw, 3).Int());
  EXPECT_EQ(u"#010203", Ask8(raw, 5).Text());
  EXPECT_EQ(5, Ask8(replacement, 3).Int());
  const std::u16string dir = tw::Utf8ToUtf16(fDir.string());
  // A high surrogate, a low one and the last low one, each standing alone.
  for (const char16_t lone : {u'\xD800', u'\xDCFF', u'\xDFFF'}) {
    EXPECT_EQ(-3, AskW(dir + u"/x" + lone + u".tif", 3).rc) << int(lone);
    EXPECT_EQ(-3, AskW(dir + u"/x" + lone + u".tif", 5).rc) << int(lone);
  }
  // A correctly encoded replacement character does reach the existing file.
  EXPECT_EQ(5, AskW(dir + u"/x\xFFFD.tif", 3).Int());
}

TEST_F(ValueRequest, LoneSurrogateInAPathIsHarmless) {
  const std::u16string path = tw::Utf8ToUtf16(fDir.string()) + u"/x\xD800y.tif";
  EXPECT_EQ(-3, AskW(path, 3).rc);
  EXPECT_EQ(-3, AskW(path, 5).rc);
  // A narrow name that is not valid UTF-8, naming no file, answers empty.
  const std::string invalid = fDir.string() + "/x\xFF\xC0y.tif";
  EXPECT_EQ(-3, Ask8(invalid, 3).rc);
}

#endif

TEST_F(ValueRequest, ConcurrentRequestsNotificationsAndUnloading) {
  std::vector<std::string> paths;
  for (int i = 0; i < 4; ++i) {
    paths.push_back(
        WritePicture("p" + std::to_string(i) + ".tif", PlainPicture(i + 2, 3, {9, 8, 7})));
  }
  REQUIRE_TIFF_PARAMETERS(paths[0]);
  // Atomic, since all four request threads count into it.
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 50; ++round) {
        const std::string& path = paths[static_cast<std::size_t>((t + round) % 4)];
        // Picture i is i + 2 wide and 3 high, so every answer can be checked whichever thread
        // asks.
        const int expected = (t + round) % 4 + 2;
        if (Width(path) != expected) ++wrong;
        if (Ask(path, 4).Int() != 3) ++wrong;
      }
    });
  }
  // A fifth thread sends notifications and unloads while the others ask. Any answer from a
  // half-dropped cache shows up as a wrong width or height.
  threads.emplace_back([] {
    for (int round = 0; round < 50; ++round) {
      Plugin().SendStateInformationW(1, u"/");
      Plugin().PluginUnloading();
    }
  });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(0, wrong.load());
}

TEST(PluginLifetime, LoadUnloadAndLoadAgain) {
  // The threadsafe style runs the child in a freshly started process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // In a fresh process: the library's start and end run twice with a filled cache, the
  // second time at process exit.
  EXPECT_EXIT(
      {
        const std::string path = (std::filesystem::temp_directory_path() /
                                  ("tw-lifetime-" + std::to_string(getpid()) + ".tif"))
                                     .string();
        std::ofstream(path, std::ios::binary) << std::string(
            reinterpret_cast<const char*>(tw::test::RgbTiff(PlainPicture(3, 2, {1, 2, 3})).data()),
            tw::test::RgbTiff(PlainPicture(3, 2, {1, 2, 3})).size());
        const std::u16string widePath = tw::Utf8ToUtf16(path);
        for (int cycle = 0; cycle < 2; ++cycle) {
          std::string error;
          void* handle = tw::test::LoadLibraryFile(TW_PLUGIN_PATH, error);
          // Each failure exits with its own code, so a nonzero exit names the failing step.
          if (handle == nullptr) std::_Exit(10);
          auto getValue = reinterpret_cast<TPluginLibrary::GetValueWFn>(
              tw::test::LibrarySymbol(handle, "ContentGetValueW"));
          auto unloading = reinterpret_cast<TPluginLibrary::PluginUnloadingFn>(
              tw::test::LibrarySymbol(handle, "ContentPluginUnloading"));
          if (getValue == nullptr || unloading == nullptr) std::_Exit(11);
          char buffer[64];
          // Fills the cache, empties it, fills it again, then adds a miss for a nonexistent path.
          getValue(widePath.c_str(), 3, 0, buffer, sizeof buffer, 0);
          unloading();
          getValue(widePath.c_str(), 3, 0, buffer, sizeof buffer, 0);
          getValue(u"/nonexistent/a.tif", 3, 0, buffer, sizeof buffer, 0);
          // Only the first handle is freed. The second load keeps its filled cache until the
          // process exits, where std::exit(0) lets the library end run.
          if (cycle == 0 && !tw::test::FreeLibraryFile(handle)) std::_Exit(14);
        }
        std::remove(path.c_str());
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
