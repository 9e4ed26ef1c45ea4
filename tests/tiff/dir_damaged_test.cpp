// Damaged TIFF data: every truncation and many corrupted bytes of well-formed files read
// without harm, in parameters mode and in full.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "formats/exif/exif_block.h"
#include "formats/tiff/tiff_reader.h"
#include "tests/support/tiff_builder.h"
#include "tests/tiff/tags_read_helper.h"

namespace tw {
namespace {

using test::TTiffBuilder;
using test::TTiffIfd;

// Builds a two-directory file so that damage hits each reading path: inline and offset values,
// strips, ASCII, BYTE and undefined raws, and nested EXIF, interop and GPS directories.
std::vector<uint8_t> RichFile(bool littleEndian) {
  TTiffIfd interop;
  interop.Ascii(1, "R98");
  TTiffIfd exif;
  exif.Rational(33434, {{1, 100}})
      .Ascii(36867, "2001:01:01 01:01:01")
      .SubIfd(40965, interop)
      .Raw(37510, 7, 12, {'A', 'S', 'C', 'I', 'I', 0, 0, 0, 'a', 'b', 'c', 'd'});
  TTiffIfd gps;
  gps.Raw(0, 1, 4, {2, 2, 0, 0}).Ascii(1, "S").Rational(2, {{1, 1}, {2, 1}, {3, 1}});
  TTiffIfd ifd;
  ifd.Short(256, 4)
      .Short(257, 2)
      .Add(258, 3, {8, 8, 8})
      .Short(277, 3)
      .Short(262, 2)
      .Short(278, 1)
      .Strips({std::vector<uint8_t>(12, 0x40), std::vector<uint8_t>(12, 0x80)})
      .Rational(282, {{72, 1}})
      .Ascii(270, "description text")
      .Raw(34675, 7, 16, std::vector<uint8_t>(16, 7))
      .Raw(40091, 1, 8, {'a', 0, 'b', 0, 'c', 0, 0, 0})
      .SubIfd(34665, exif)
      .SubIfd(34853, gps);
  TTiffIfd second;
  second.Short(256, 2).Short(257, 2).Short(258, 1).Strips({{0xF0, 0xF0}});
  return TTiffBuilder(littleEndian).Add(ifd).Add(second).Build();
}

// Decodes fully into a memory bitmap with an alpha mask. The results are ignored: these tests
// require only that each read returns.
void ReadFully(const std::vector<uint8_t>& bytes) {
  TImgMemStream stream(bytes);
  bool aborting = false;
  TProgressRec progress(aborting);
  TIOParamsVals params;
  params.IsNativePixelFormat = true;
  TImgBitmap bitmap(locMemory);
  std::unique_ptr<TImgMask> alpha;
  int count = 0;
  ReadTIFFStream(&bitmap, stream, count, &params, progress, TTIFFReadOptions{}, &alpha);
}

TEST(DamagedTIFF, EveryTruncationReads) {
  for (bool le : {true, false}) {
    const auto whole = RichFile(le);
    // Lengths run from 0 through the full size, so both empty data and the complete file are read.
    for (size_t length = 0; length <= whole.size(); ++length) {
      const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(length));
      TIOParamsVals params;
      test::ReadTIFFParams(cut, &params);
      ReadFully(cut);
    }
  }
}

TEST(DamagedTIFF, CorruptedBytesRead) {
  const auto whole = RichFile(true);
  // Each byte in turn set to values that make counts, offsets and types hostile.
  for (size_t at = 0; at < whole.size(); ++at) {
    // Each byte position takes four values in turn, and each corrupted copy is read in both
    // parameter and full mode.
    for (uint8_t value : {uint8_t{0x00}, uint8_t{0xFF}, uint8_t{0x7F}, uint8_t{0x09}}) {
      auto bytes = whole;
      bytes[at] = value;
      TIOParamsVals params;
      test::ReadTIFFParams(bytes, &params);
      ReadFully(bytes);
    }
  }
}

TEST(DamagedTIFF, ExifBlocksOfDamagedStructures) {
  const auto whole = test::Prepend({'E', 'x', 'i', 'f', 0, 0}, RichFile(false));
  // Every third byte after the 6-byte prefix is inverted. Since the prefix stays intact,
  // ReadExifBlock must still report success for each copy.
  for (size_t at = 6; at < whole.size(); at += 3) {
    auto bytes = whole;
    bytes[at] ^= 0xFF;
    TIOParamsVals params;
    EXPECT_TRUE(ReadExifBlock(bytes.data(), bytes.size(), params));
  }
}

}  // namespace
}  // namespace tw
