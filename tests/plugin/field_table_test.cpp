// The detect string and the field table as the host reads them through the entry points.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "support/plugin_library.h"

namespace {

using tw::test::TPluginLibrary;

// Buffers are filled with this byte first, so any byte written outside the allowed range can be
// seen.
constexpr char kSentinel = '\x5A';

// A single library object is shared by every test here; as a function-local static it is
// constructed on first use.
TPluginLibrary& Plugin() {
  static TPluginLibrary plugin;
  return plugin;
}

// One expected row: the field index, its name, and the type number the entry point returns for it.
struct TFieldRow {
  int index;
  const char* name;
  int type;
};

// Tests look rows up by field number in this array, so each row's position must equal its index.
constexpr std::array<TFieldRow, 13> kFields = {{
    {0, "Has ICC Profile", 6},
    {1, "ICC Description", 11},
    {2, "ICC Copyright", 11},
    {3, "Width", 1},
    {4, "Height", 1},
    {5, "Dominant Color", 11},
    {6, "Dominant Color Name", 11},
    {7, "Dominant Color RGB", 11},
    {8, "Dominant Color HSV", 11},
    {9, "Dominant Color Percent", 3},
    {10, "Dominant Color Huge Pallete Name", 11},
    {11, "Dominant Color Pallete 16", 11},
    {12, "Interoperability Index", 11},
}};

// The units buffer must receive just an empty string: its first byte is zero and the next byte is
// untouched.
TEST(SupportedField, EveryFieldWithNameTypeAndEmptyUnits) {
  for (const TFieldRow& row : kFields) {
    char name[256];
    char units[256];
    std::memset(name, kSentinel, sizeof name);
    std::memset(units, kSentinel, sizeof units);
    EXPECT_EQ(row.type, Plugin().GetSupportedField(row.index, name, units, sizeof name))
        << row.index;
    EXPECT_STREQ(row.name, name) << row.index;
    EXPECT_EQ('\0', units[0]) << row.index;
    EXPECT_EQ(kSentinel, units[1]) << "units text is a single zero byte";
  }
}

// Indexes outside 0 to 12, including negatives and the most negative int, return 0 and leave both
// buffers unchanged.
TEST(SupportedField, IndexesBeyondTheTableWriteNothing) {
  for (const int index : {13, 14, 100, -1, -13, static_cast<int>(0x80000000u)}) {
    char name[64];
    char units[64];
    std::memset(name, kSentinel, sizeof name);
    std::memset(units, kSentinel, sizeof units);
    EXPECT_EQ(0, Plugin().GetSupportedField(index, name, units, sizeof name)) << index;
    EXPECT_EQ(kSentinel, name[0]) << index;
    EXPECT_EQ(kSentinel, units[0]) << index;
  }
}

// maxlen includes the terminator: 10 gives the nine characters "Dominant ", 5 gives "Widt", and 1
// gives "". The type is returned even when the name is cut, and no byte from maxlen onward
// changes.
TEST(SupportedField, ShortBufferCutsTheNameAndStaysInside) {
  struct TCase {
    int field;
    int maxlen;
    const char* expected;
  };
  for (const TCase& c : {TCase{6, 10, "Dominant "}, TCase{6, 1, ""}, TCase{6, 2, "D"},
                         TCase{3, 5, "Widt"}, TCase{3, 6, "Width"}, TCase{3, 7, "Width"}}) {
    char name[64];
    char units[64];
    std::memset(name, kSentinel, sizeof name);
    std::memset(units, kSentinel, sizeof units);
    EXPECT_EQ(kFields[c.field].type, Plugin().GetSupportedField(c.field, name, units, c.maxlen));
    EXPECT_STREQ(c.expected, name) << c.maxlen;
    for (int i = c.maxlen; i < 64; ++i) ASSERT_EQ(kSentinel, name[i]) << "byte " << i;
  }
}

// With maxlen 0 the field's type is still returned, but neither buffer is written.
TEST(SupportedField, NoBufferSpaceWritesNothing) {
  char name[8];
  char units[8];
  std::memset(name, kSentinel, sizeof name);
  std::memset(units, kSentinel, sizeof units);
  EXPECT_EQ(1, Plugin().GetSupportedField(3, name, units, 0));
  EXPECT_EQ(kSentinel, name[0]);
  EXPECT_EQ(kSentinel, units[0]);
}

// The host counts fields by asking from 0 until the entry point returns 0, so a nonzero result at
// 13 would add a field.
TEST(SupportedField, HostEnumerationStopsAtThirteen) {
  char name[256];
  char units[256];
  int count = 0;
  while (Plugin().GetSupportedField(count, name, units, sizeof name) != 0) ++count;
  EXPECT_EQ(13, count);
}

// A cut keeps maxlen - 1 characters plus the terminator, so full.size() + 1 is the first size that
// holds the whole string.
TEST(DetectString, WholeAndCut) {
  const std::string full = R"(EXT="JPG"|EXT="JPE"|EXT="JPEG"|EXT="TIFF"|EXT="TIF"|EXT="PSD")";
  char buffer[256];
  std::memset(buffer, kSentinel, sizeof buffer);
  Plugin().GetDetectString(buffer, sizeof buffer);
  EXPECT_EQ(full, buffer);

  for (const int maxlen :
       {1, 2, 10, static_cast<int>(full.size()), static_cast<int>(full.size()) + 1}) {
    std::memset(buffer, kSentinel, sizeof buffer);
    Plugin().GetDetectString(buffer, maxlen);
    EXPECT_EQ(full.substr(0, maxlen - 1), buffer) << maxlen;
    for (int i = maxlen; i < 256; ++i) ASSERT_EQ(kSentinel, buffer[i]) << maxlen;
  }
}

}  // namespace
