// Fetching tag values from loaded directories in both byte orders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "formats/tiff/tiff_directory.h"
#include "tests/support/tiff_builder.h"

namespace tw {
namespace {

using test::TTiffBuilder;
using test::TTiffIfd;

// Loads the first directory of built bytes; the stream stays alive with the fixture.
class LoadedDirectory {
 public:
  // The byte order comes from byte 0 and the first offset from header bytes 4 to 7, so bytes must
  // hold at least 8 entries. fDir keeps a pointer to fStream, so an object copied or moved would
  // read the old stream.
  LoadedDirectory(const std::vector<uint8_t>& bytes) : fStream(bytes) {
    fDir.LittleEndian = bytes[0] == 'I';
    fDir.Stream = &fStream;
    fDir.Base = 0;
    const uint32_t first = fDir.LittleEndian
                               ? uint32_t{bytes[4]} | uint32_t{bytes[5]} << 8 |
                                     uint32_t{bytes[6]} << 16 | uint32_t{bytes[7]} << 24
                               : uint32_t{bytes[7]} | uint32_t{bytes[6]} << 8 |
                                     uint32_t{bytes[5]} << 16 | uint32_t{bytes[4]} << 24;
    fLoaded = ReadDirectory(0, first, fDir, fCount);
  }
  TIFFDirectory& Dir() { return fDir; }
  bool Loaded() const { return fLoaded; }
  int Count() const { return fCount; }

 private:
  TImgMemStream fStream;
  TIFFDirectory fDir;
  bool fLoaded = false;
  int fCount = 0;
};

class FetcherTest : public ::testing::TestWithParam<bool> {
 protected:
  // Builds a single-directory file in the suite's byte order.
  std::vector<uint8_t> Build(const TTiffIfd& ifd) {
    return TTiffBuilder(GetParam()).Add(ifd).Build();
  }
};

TEST_P(FetcherTest, IntegersInlineAndAtOffsets) {
  TTiffIfd ifd;
  ifd.Short(256, 640)
      .Add(258, 1, {7})                  // BYTE, one value inline
      .Add(530, 3, {2, 1})               // two SHORTs inline
      .Add(258 + 1000, 3, {10, 20, 30})  // three SHORTs at an offset
      .Long(257, 70000)
      .Add(273, 4, {100, 200, 300})  // LONG array
      .Add(999, 4, {0xFFFFFFFF});
  // Tag 1258, written as 258 + 1000, holds three SHORTs. These do not fit the 4-byte value field,
  // so they sit at an offset.
  auto bytes = Build(ifd);
  LoadedDirectory loaded(bytes);
  ASSERT_TRUE(loaded.Loaded());
  const auto& dir = loaded.Dir();
  EXPECT_EQ(GetInteger(dir, 256, -1), 640);
  EXPECT_EQ(GetInteger(dir, 258, -1), 7);
  EXPECT_EQ(GetInteger(dir, 530, -1), 2);  // the first of two packed SHORTs
  EXPECT_EQ(GetInteger(dir, 257, -1), 70000);
  // A LONG of 0xFFFFFFFF comes back as the unsigned value, not -1.
  EXPECT_EQ(GetInteger(dir, 999, -1), 0xFFFFFFFFLL);
  // An absent tag gives the caller's default.
  EXPECT_EQ(GetInteger(dir, 12345, -5), -5);

  EXPECT_EQ(GetIntegerIndexed(dir, 530, 0, -1), 2);
  EXPECT_EQ(GetIntegerIndexed(dir, 530, 1, -1), 1);
  EXPECT_EQ(GetIntegerIndexed(dir, 530, 2, -1), -1);  // index past the count
  EXPECT_EQ(GetIntegerIndexed(dir, 1258, 0, -1), 10);
  EXPECT_EQ(GetIntegerIndexed(dir, 1258, 2, -1), 30);
  EXPECT_EQ(GetIntegerIndexed(dir, 1258, 3, -1), -1);
  EXPECT_EQ(GetIntegerIndexed(dir, 257, 0, -1), 70000);
  EXPECT_EQ(GetIntegerIndexed(dir, 273, 1, -1), 200);
  EXPECT_EQ(GetIntegerIndexed(dir, 258, 0, -1), -1);  // BYTE is neither SHORT nor LONG

  // GetIntegerArray replaces the vector's contents and returns the count. For an absent tag it
  // returns 0 and leaves the vector empty.
  std::vector<uint32_t> values;
  EXPECT_EQ(GetIntegerArray(dir, 273, values), 3);
  EXPECT_EQ(values, (std::vector<uint32_t>{100, 200, 300}));
  EXPECT_EQ(GetIntegerArray(dir, 530, values), 2);
  EXPECT_EQ(values, (std::vector<uint32_t>{2, 1}));
  EXPECT_EQ(GetIntegerArray(dir, 1258, values), 3);
  EXPECT_EQ(values, (std::vector<uint32_t>{10, 20, 30}));
  EXPECT_EQ(GetIntegerArray(dir, 256, values), 1);
  EXPECT_EQ(values, (std::vector<uint32_t>{640}));
  EXPECT_EQ(GetIntegerArray(dir, 4321, values), 0);
  EXPECT_TRUE(values.empty());
  // TagLength reports the entry's count field: 3 for the three LONGs, 0 when the tag is absent.
  EXPECT_EQ(TagLength(dir, 273), 3u);
  EXPECT_EQ(TagLength(dir, 4321), 0u);
}

TEST_P(FetcherTest, RationalsTakeSignedWordsAndZeroDenominatorAsOne) {
  TTiffIfd ifd;
  // A denominator of 0 is read as 1, giving 72. The numerator is taken as signed, so 0xFFFFFFFF /
  // 1 gives -1.
  ifd.Rational(282, {{72, 0}}).Rational(283, {{0xFFFFFFFF, 1}}).Rational(318, {{1, 4}, {3, 2}});
  auto bytes = Build(ifd);
  LoadedDirectory loaded(bytes);
  const auto& dir = loaded.Dir();
  EXPECT_DOUBLE_EQ(GetRational(dir, 282, 0), 72.0);
  EXPECT_DOUBLE_EQ(GetRational(dir, 283, 0), -1.0);
  EXPECT_DOUBLE_EQ(GetRational(dir, 284, 9.5), 9.5);
  EXPECT_DOUBLE_EQ(GetRationalIndexed(dir, 318, 0, -1), 0.25);
  EXPECT_DOUBLE_EQ(GetRationalIndexed(dir, 318, 1, -1), 1.5);
  EXPECT_DOUBLE_EQ(GetRationalIndexed(dir, 318, 2, -1), -1);
}

TEST_P(FetcherTest, RationalIndexedPastTheDataGivesDefault) {
  TTiffIfd ifd;
  // The arguments are tag, type, count and a raw offset. The fetcher must check the offset against
  // the data rather than read there.
  ifd.Entry(318, 5, 6, 0x7FFFFFF0);  // six rationals far beyond the data
  auto bytes = Build(ifd);
  LoadedDirectory loaded(bytes);
  EXPECT_DOUBLE_EQ(GetRationalIndexed(loaded.Dir(), 318, 0, -1), -1);
}

TEST_P(FetcherTest, Strings) {
  TTiffIfd ifd;
  ifd.Ascii(270, "A description")
      .Ascii(1, "R98")  // four bytes with the zero: held in the entry
      .Ascii(2, "N")    // a GPS reference: "N" and a zero byte
      .Raw(3, 7, 4, {'0', '1', '0', '0'})
      .Raw(40091, 1, 8, {'H', 0, 'i', 0, '!', 0, 0, 0})
      .Raw(40092, 1, 4, {'O', 0, 0, 0})
      .Raw(347, 7, 5, {1, 2, 3, 4, 5});
  auto bytes = Build(ifd);
  LoadedDirectory loaded(bytes);
  const auto& dir = loaded.Dir();
  // true drops the trailing zero. With false, all 14 bytes of the value are kept, zero included.
  EXPECT_EQ(GetString(dir, 270, true), "A description");
  EXPECT_EQ(GetString(dir, 270, false), std::string("A description\0", 14));
  EXPECT_EQ(GetString(dir, 1, true), "R98");
  // GetMiniString reads only the four bytes held in the entry itself, which is why tag 270 gives
  // an empty result.
  EXPECT_EQ(GetMiniString(dir, 2, true), "N");
  EXPECT_EQ(GetMiniString(dir, 2, false), std::string("N\0", 2));
  EXPECT_EQ(GetMiniString(dir, 3, true), "0100");
  EXPECT_EQ(GetMiniString(dir, 270, true), "");  // count above four: not in the entry
  // The same result is expected in both byte orders: each pair of type-1 bytes is taken low byte
  // first, and the string ends at a zero unit.
  EXPECT_EQ(GetWideString(dir, 40091), u"Hi!");
  EXPECT_EQ(GetWideString(dir, 40092), u"O");
  // Type-7 bytes are copied as stored. An absent tag gives an empty vector.
  EXPECT_EQ(GetRawData(dir, 347), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
  EXPECT_TRUE(GetRawData(dir, 348).empty());
  EXPECT_EQ(GetString(dir, 271, true), "");
}

TEST_P(FetcherTest, HugeCountsNeitherAllocateNorReadOutside) {
  TTiffIfd ifd;
  // The arguments are tag, type, count and offset. 0x40000000 LONGs would need 4 GB, yet the
  // fetchers must return nothing rather than allocate it.
  ifd.Entry(273, 4, 0x40000000, 8)  // a billion strip offsets
      .Entry(279, 3, 0x7FFFFFFF, 8)
      .Entry(270, 2, 0x00100000, 8)  // one byte above the string limit
      .Entry(305, 2, 0x000FFFFF, 8)  // within the limit, but past the data
      .Entry(40091, 1, 0xFFFFFFF0, 8)
      .Entry(34675, 7, 0xFFFFFFFF, 8);
  auto bytes = Build(ifd);
  LoadedDirectory loaded(bytes);
  const auto& dir = loaded.Dir();
  std::vector<uint32_t> values;
  EXPECT_EQ(GetIntegerArray(dir, 273, values), 0);
  EXPECT_TRUE(values.empty());
  EXPECT_EQ(GetIntegerArray(dir, 279, values), 0);
  EXPECT_EQ(GetString(dir, 270, true), "");
  EXPECT_LE(GetString(dir, 305, false).size(), bytes.size());
  EXPECT_EQ(GetWideString(dir, 40091), u"");
  // The raw fetch returns the bytes from offset 8 to the end of the data, that is, size - 8 of
  // them.
  EXPECT_EQ(GetRawData(dir, 34675).size(), bytes.size() - 8);  // the bytes that exist
}

TEST_P(FetcherTest, UnsortedAndDuplicateTagsFirstEntryWins) {
  TTiffIfd ifd;
  // Tag 259 appears at entries 0 and 2, ahead of 256. FindTag returns the entry index, and the
  // first 259 entry, value 5, wins.
  ifd.Short(259, 5).Short(256, 10).Short(259, 1).Short(257, 20);
  auto bytes = Build(ifd);
  LoadedDirectory loaded(bytes);
  EXPECT_EQ(FindTag(loaded.Dir(), 256), 1);
  EXPECT_EQ(FindTag(loaded.Dir(), 259), 0);
  EXPECT_EQ(GetInteger(loaded.Dir(), 259, 0), 5);
  EXPECT_EQ(GetInteger(loaded.Dir(), 257, 0), 20);
  EXPECT_EQ(FindTag(loaded.Dir(), 258), -1);
}

TEST_P(FetcherTest, SortedTagsAreFoundAsInFileOrder) {
  // Ascending tags, one of them twice: the search by halving must find the first of the two
  // and miss every absent tag, also those that share the low bits of a present one.
  TTiffIfd ifd;
  // Tag 258 appears at indices 2 and 3, and values are index + 1. The duplicate must resolve to
  // index 2, hence value 3.
  const std::vector<uint16_t> tags = {256, 257, 258, 258, 259, 262, 273, 277, 278, 279, 282};
  for (size_t i = 0; i < tags.size(); ++i) ifd.Short(tags[i], static_cast<uint32_t>(i + 1));
  auto bytes = Build(ifd);
  LoadedDirectory loaded(bytes);
  ASSERT_TRUE(loaded.Dir().SortedByTag);
  // Every one of the 65536 tag values is checked against a linear search of the list.
  for (int tag = 0; tag <= 0xFFFF; ++tag) {
    const auto first = std::find(tags.begin(), tags.end(), tag);
    const int expected = first == tags.end() ? -1 : static_cast<int>(first - tags.begin());
    ASSERT_EQ(FindTag(loaded.Dir(), static_cast<uint16_t>(tag)), expected) << tag;
  }
  EXPECT_EQ(GetInteger(loaded.Dir(), 258, 0), 3);
}

INSTANTIATE_TEST_SUITE_P(ByteOrder, FetcherTest, ::testing::Values(true, false),
                         [](const auto& order) { return order.param ? "II" : "MM"; });

// The raw layout of big-endian inline values: SHORT 640 is 02 80 00 00, BYTE 7 is 07 00 00 00.
TEST(FetcherBigEndian, InlineValuesLieInTheHighBytes) {
  TTiffIfd ifd;
  ifd.Raw(256, 3, 1, {0x02, 0x80, 0x00, 0x00}).Raw(258, 1, 1, {0x07, 0x00, 0x00, 0x00});
  auto bytes = TTiffBuilder(false).Add(ifd).Build();
  LoadedDirectory loaded(bytes);
  // Value keeps the four value bytes as one big-endian word. Fetchers take SHORTs from the top 16
  // bits (0x0280 = 640) and BYTEs from the top 8 (7).
  EXPECT_EQ(loaded.Dir().Entries[0].Value, 0x02800000u);
  EXPECT_EQ(GetInteger(loaded.Dir(), 256, 0), 640);
  EXPECT_EQ(GetInteger(loaded.Dir(), 258, 0), 7);
}

TEST(FetcherTypes, SizeTableCoversTypesOneToNine) {
  // Types 1 to 9 have their fixed sizes. Types 0, 10 and 11 give 0.
  const int expected[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 0, 0};
  for (uint16_t type = 0; type < 12; ++type)
    EXPECT_EQ(TIFFFieldTypeSize(type), expected[type]) << type;
}

}  // namespace
}  // namespace tw
