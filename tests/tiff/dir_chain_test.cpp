// The header and the directory chain: counting, choosing an image, and chains that would
// loop or leave the data.
#include <gtest/gtest.h>

#include <vector>

#include "formats/tiff/tiff_directory.h"
#include "tests/support/tiff_builder.h"
#include "tests/tiff/tags_read_helper.h"

namespace tw {
namespace {

using test::ReadTIFFParams;
using test::TTiffBuilder;
using test::TTiffIfd;

// Builds a directory with only tags 256 and 257, both as SHORTs. The tests read them back as
// params.Width() and params.Height() to see which directory the reader chose.
TTiffIfd Image(uint32_t width, uint32_t height) {
  TTiffIfd ifd;
  ifd.Short(256, width).Short(257, height);
  return ifd;
}

// A record whose values show whether the reader wrote anything.
void Mark(TIOParamsVals& params) {
  // None of these values is produced by the builders in this file. ExpectUntouched therefore fails
  // if the reader writes any of the three fields.
  params.SetWidth(1234);
  params.SetHeight(4321);
  params.SetImageCount(77);
}

// Pairs with Mark: passes only when all three values set there are still present after the read.
void ExpectUntouched(const TIOParamsVals& params) {
  EXPECT_EQ(params.Width(), 1234);
  EXPECT_EQ(params.Height(), 4321);
  EXPECT_EQ(params.ImageCount(), 77);
}

// The parameter picks the byte order of the built data: true builds little-endian ("II") data,
// false builds big-endian ("MM") data.
class ChainTest : public ::testing::TestWithParam<bool> {};

TEST_P(ChainTest, OneDirectoryWhateverTheVersionWord) {
  // The reader must count and read the single directory the same way whatever the version word
  // holds: 42, 43 or 0.
  for (uint16_t version : {42, 43, 0}) {
    auto bytes = TTiffBuilder(GetParam()).Version(version).Add(Image(5, 6)).Build();
    TIOParamsVals params;
    const auto result = ReadTIFFParams(bytes, &params);
    EXPECT_FALSE(result.Aborted);
    EXPECT_EQ(result.ImageCount, 1);
    EXPECT_EQ(params.ImageCount(), 1);
    EXPECT_EQ(params.Width(), 5);
    EXPECT_EQ(params.Height(), 6);
    // The byte order is taken from the header's mark, so it follows the builder's choice for each
    // version word.
    EXPECT_EQ(params.TIFF_ByteOrder(), GetParam() ? ioLittleEndian : ioBigEndian);
  }
}

TEST_P(ChainTest, ChoosesTheImageByIndex) {
  auto bytes = TTiffBuilder(GetParam()).Add(Image(1, 2)).Add(Image(3, 4)).Add(Image(5, 6)).Build();
  TIOParamsVals params;
  // The index is zero-based, so 1 picks the second of the three directories, the one of width 3
  // and height 4.
  params.SetTIFF_ImageIndex(1);
  const auto result = ReadTIFFParams(bytes, &params);
  EXPECT_EQ(result.ImageCount, 3);
  EXPECT_EQ(params.Width(), 3);
  EXPECT_EQ(params.Height(), 4);
}

TEST_P(ChainTest, IndexPastTheEndReadsNothing) {
  auto bytes = TTiffBuilder(GetParam()).Add(Image(1, 2)).Add(Image(3, 4)).Build();
  TIOParamsVals params;
  Mark(params);
  // Index 3 names a fourth directory when only two exist. Both are still counted, nothing aborts,
  // and no directory's values reach the record.
  params.SetTIFF_ImageIndex(3);
  const auto result = ReadTIFFParams(bytes, &params);
  EXPECT_FALSE(result.Aborted);
  EXPECT_EQ(result.ImageCount, 2);
  ExpectUntouched(params);
}

// Chains that point back at themselves, at an earlier directory, into the header or past
// the data end where they are, instead of looping or reading outside.
TEST_P(ChainTest, BadNextOffsetsEndTheChain) {
  struct TCase {
    const char* name;
    // expected is the image count the reader should report for the case.
    int loopTo;  // -1: self, -2: first directory, otherwise a raw offset
    int expected;
  };
  // Each bad link sits after the second directory, so both directories are counted once. With no
  // index set, the first directory's width 1 is read.
  const TCase cases[] = {
      {"self", -1, 2}, {"cycle", -2, 2}, {"header", 4, 2}, {"past end", 0x7FFFFFF0, 2}};
  for (const auto& c : cases) {
    // Build once to learn the offsets, then again with the bad link on the second directory.
    auto plain = TTiffBuilder(GetParam()).Add(Image(1, 1)).Add(Image(2, 2)).Build();
    const bool le = GetParam();
    // Reads a 32-bit word of the plain build in the case's byte order. It is used to find the
    // offsets the builder gave the two directories.
    const auto u32 = [&](size_t at) {
      return le ? uint32_t{plain[at]} | uint32_t{plain[at + 1]} << 8 |
                      uint32_t{plain[at + 2]} << 16 | uint32_t{plain[at + 3]} << 24
                : uint32_t{plain[at + 3]} | uint32_t{plain[at + 2]} << 8 |
                      uint32_t{plain[at + 1]} << 16 | uint32_t{plain[at]} << 24;
    };
    // Header bytes 4 to 7 hold the first directory's offset.
    const uint32_t first = u32(4);
    // A directory is a 2-byte entry count, then 12 bytes for each of Image's two entries, then the
    // 4-byte next link. The link is therefore at first + 26; for a first directory at 8 it is read
    // at 34.
    const uint32_t second = u32(first + 2 + 2 * 12);
    // For "header" and "past end" the raw value is the link itself. The casts of -1 and -2 are
    // replaced just below.
    uint32_t link = static_cast<uint32_t>(c.loopTo);
    if (c.loopTo == -1) link = second;
    if (c.loopTo == -2) link = first;
    // Only the link value differs from the plain build. This relies on the builder placing both
    // directories at the same offsets again.
    auto bytes =
        TTiffBuilder(GetParam()).Add(Image(1, 1)).Add(Image(2, 2).NextOffset(link)).Build();
    TIOParamsVals params;
    const auto result = ReadTIFFParams(bytes, &params);
    EXPECT_EQ(result.ImageCount, c.expected) << c.name;
    EXPECT_FALSE(result.Aborted) << c.name;
    EXPECT_EQ(params.Width(), 1) << c.name;
  }
}

TEST_P(ChainTest, LongerCycleIsWalkedOnce) {
  // Three directories, the third pointing back to the second.
  auto plain = TTiffBuilder(GetParam()).Add(Image(1, 1)).Add(Image(2, 2)).Add(Image(3, 3)).Build();
  // Walks the chain directly, before any loop is added, to show the plain build has three
  // countable directories.
  TImgMemStream stream(plain);
  TIFFDirectory dir{GetParam(), &stream, {}, 0};
  int count = 0;
  // Only the low byte of the first offset is read: byte 4 for little-endian data, byte 7 for
  // big-endian data. This suffices while that offset stays below 256.
  const uint32_t first = GetParam() ? plain[4] : plain[7];
  ASSERT_TRUE(ReadDirectory(2, first, dir, count));
  EXPECT_EQ(count, 3);
  // Relies on the second directory starting right after the first one's 4-byte link. For a first
  // directory at 8 that is 8 + 2 + 24 + 4 = 38.
  const uint32_t second = static_cast<uint32_t>(first + 2 + 24 + 4);
  auto looped = TTiffBuilder(GetParam())
                    .Add(Image(1, 1))
                    .Add(Image(2, 2))
                    .Add(Image(3, 3).NextOffset(second))
                    .Build();
  TIOParamsVals params;
  params.SetTIFF_ImageIndex(2);
  // The third directory links back to the second, yet each directory is counted once (three
  // images) and index 2 still reaches the third (width 3).
  const auto result = ReadTIFFParams(looped, &params);
  EXPECT_EQ(result.ImageCount, 3);
  EXPECT_EQ(params.Width(), 3);
}

TEST_P(ChainTest, ZeroEntryFirstDirectoryReadsNothing) {
  // The first directory claims zero entries, so it counts as no image and the marked record stays
  // as it was.
  auto bytes = TTiffBuilder(GetParam()).Add(Image(1, 1).EntryCountOverride(0)).Build();
  TIOParamsVals params;
  Mark(params);
  const auto result = ReadTIFFParams(bytes, &params);
  EXPECT_FALSE(result.Aborted);
  EXPECT_EQ(result.ImageCount, 0);
  ExpectUntouched(params);
}

TEST_P(ChainTest, EntryCountBeyondTheDataLoadsWhatExists) {
  // 0xFFFF entries of 12 bytes each far exceed the built data. The reader keeps only entries that
  // fit (checked below) and still finds the real width entry.
  auto bytes = TTiffBuilder(GetParam()).Add(Image(9, 8).EntryCountOverride(0xFFFF)).Build();
  TImgMemStream stream(bytes);
  TIFFDirectory dir{GetParam(), &stream, {}, 0};
  int count = 0;
  // Offset 8 is just past the 8-byte header, where the builder put the only directory.
  EXPECT_TRUE(ReadDirectory(0, 8, dir, count));
  EXPECT_LE(dir.Entries.size() * 12, bytes.size());
  EXPECT_EQ(GetInteger(dir, 256, 0), 9);
  EXPECT_EQ(count, 0);  // the directory runs to the end of the data: not counted
}

TEST_P(ChainTest, FirstOffsetZeroStopsQuietly) {
  // A header link of zero ends the chain before any directory is read, without aborting.
  auto bytes = TTiffBuilder(GetParam()).Add(Image(1, 1)).FirstOffset(0).Build();
  TIOParamsVals params;
  Mark(params);
  const auto result = ReadTIFFParams(bytes, &params);
  EXPECT_FALSE(result.Aborted);
  ExpectUntouched(params);
}

TEST_P(ChainTest, FirstOffsetPastTheDataStopsQuietly) {
  // A first offset far beyond the data yields no directory and a count of zero rather than an
  // abort.
  auto bytes = TTiffBuilder(GetParam()).Add(Image(1, 1)).FirstOffset(0xFFFFFF00).Build();
  TIOParamsVals params;
  Mark(params);
  const auto result = ReadTIFFParams(bytes, &params);
  EXPECT_FALSE(result.Aborted);
  EXPECT_EQ(result.ImageCount, 0);
  ExpectUntouched(params);
}

TEST_P(ChainTest, WithoutParametersOnlyCounts) {
  auto bytes = TTiffBuilder(GetParam()).Add(Image(1, 1)).Add(Image(2, 2)).Build();
  // With a null record the reader still walks the chain and reports both directories.
  const auto result = ReadTIFFParams(bytes, nullptr);
  EXPECT_FALSE(result.Aborted);
  EXPECT_EQ(result.ImageCount, 2);
}

TEST_P(ChainTest, OffsetsCountFromTheStreamPositionAtEntry) {
  const std::vector<uint8_t> prefix(100, 0xEE);
  auto bytes = test::Prepend(prefix, TTiffBuilder(GetParam()).Add(Image(12, 13)).Build());
  TIOParamsVals params;
  // The TIFF begins 100 bytes in, and 100 is passed as the start. Offsets are then taken from
  // there: the header's first offset 8 is looked up at byte 108.
  const auto result = ReadTIFFParams(bytes, &params, 100);
  EXPECT_FALSE(result.Aborted);
  EXPECT_EQ(params.Width(), 12);
  EXPECT_EQ(params.Height(), 13);
}

TEST_P(ChainTest, SubImageReplacesTheImageDirectory) {
  TTiffIfd main = Image(100, 100);
  // The sub-image directory hangs off tag 330 of the main directory, not off the chain.
  main.SubIfd(330, Image(10, 20));
  auto bytes = TTiffBuilder(GetParam()).Add(main).Build();
  TIOParamsVals params;
  // Sub index 0 makes the first sub-image directory stand in for the main one: width 10, height
  // 20.
  params.SetTIFF_SubIndex(0);
  ReadTIFFParams(bytes, &params);
  EXPECT_EQ(params.Width(), 10);
  EXPECT_EQ(params.Height(), 20);
  // The same record is reused. Width 100 shows the second read overwrote the 10 left by the first.
  params.SetTIFF_SubIndex(1);  // no second sub-image: the main image
  ReadTIFFParams(bytes, &params);
  EXPECT_EQ(params.Width(), 100);
}

// Each TEST_P runs once per byte order, with II or MM in the test name showing which one failed.
INSTANTIATE_TEST_SUITE_P(ByteOrder, ChainTest, ::testing::Values(true, false),
                         [](const auto& order) { return order.param ? "II" : "MM"; });

TEST(Header, UnknownByteOrderMarkAborts) {
  auto bytes = TTiffBuilder(true).Add(Image(1, 1)).Build();
  // Only the first of the two mark bytes is spoiled. That is enough to abort before any value is
  // written.
  bytes[0] = 'X';
  TIOParamsVals params;
  Mark(params);
  const auto result = ReadTIFFParams(bytes, &params);
  EXPECT_TRUE(result.Aborted);
  ExpectUntouched(params);
}

TEST(Header, TooShortDataAborts) {
  // One byte cannot hold the header, so the read aborts.
  const std::vector<uint8_t> bytes{'I'};
  TIOParamsVals params;
  EXPECT_TRUE(ReadTIFFParams(bytes, &params).Aborted);
}

TEST(Header, GivenHeaderBytesAreUsedInsteadOfTheStream) {
  auto bytes = TTiffBuilder(false).Add(Image(7, 3)).Build();
  const std::vector<uint8_t> header(bytes.begin(), bytes.begin() + 8);
  std::vector<uint8_t> rest = bytes;
  // The stream's own header is zeroed. Width 7 can therefore only come from the bytes passed in
  // options.Header.
  std::fill(rest.begin(), rest.begin() + 8, uint8_t{0});  // header bytes blanked
  TImgMemStream stream(rest);
  bool aborting = false;
  TProgressRec progress(aborting);
  TTIFFReadOptions options;
  // ParamsOnly with a null bitmap reads tag values without decoding pixels.
  options.ParamsOnly = true;
  options.Header = header.data();
  TIOParamsVals params;
  int count = 0;
  ReadTIFFStream(nullptr, stream, count, &params, progress, options);
  EXPECT_FALSE(aborting);
  EXPECT_EQ(params.Width(), 7);
}

}  // namespace
}  // namespace tw
