// Size tags of a type or count no writer uses are damaged, and read as absent: a SRATIONAL
// width is not its offset word, an offsets table of RATIONALs is no table.
#include <gtest/gtest.h>

#include "formats/tiff/tiff_tags.h"
#include "support/tiff_builder.h"
#include "tiff/pix_read_helper.h"

namespace tw::test {
namespace {

constexpr uint16_t kByte = 1;
constexpr uint16_t kShort = 3;
constexpr uint16_t kLong = 4;
constexpr uint16_t kRational = 5;
constexpr uint16_t kSShort = 8;
constexpr uint16_t kSRational = 10;

// A 4 x 6 RGB picture whose tags are all well formed except the one a case replaces.
TTiffIfd PictureWith(uint16_t replacedTag, const std::function<void(TTiffIfd&)>& replacement) {
  TTiffIfd ifd;
  const auto add = [&](uint16_t tag, const std::function<void(TTiffIfd&)>& wellFormed) {
    if (tag == replacedTag)
      replacement(ifd);
    else
      wellFormed(ifd);
  };
  add(256, [](TTiffIfd& i) { i.Long(256, 4); });
  add(257, [](TTiffIfd& i) { i.Short(257, 6); });
  add(258, [](TTiffIfd& i) { i.Add(258, kShort, {8, 8, 8}); });
  ifd.Short(259, 1).Short(262, 2);
  add(277, [](TTiffIfd& i) { i.Short(277, 3); });
  add(278, [](TTiffIfd& i) { i.Long(278, 3); });
  add(273, [](TTiffIfd& i) { i.Add(273, kLong, {200, 300}); });
  add(279, [](TTiffIfd& i) { i.Add(279, kShort, {36, 36}); });
  return ifd;
}

TTIFFVars ReadVars(const std::vector<uint8_t>& bytes) {
  TImgMemStream stream(bytes);
  TIFFDirectory directory{true, &stream, {}, 0};
  int count = 0;
  EXPECT_TRUE(ReadDirectory(0, 8, directory, count));
  TTIFFVars vars;
  bool aborting = false;
  TProgressRec progress(aborting);
  EXPECT_TRUE(ReadTIFFVars(directory, -1, vars, progress));
  return vars;
}

struct TTagCase {
  const char* name;
  uint16_t tag;
  std::function<void(TTiffIfd&)> entry;
  std::function<bool(const TTIFFVars&)> readAsExpected;
};

TEST(TiffSizeTags, WrongTypesAndCountsAreAbsent) {
  const TTagCase cases[] = {
      // The picture as written: every tag read.
      {"well formed", 0, [](TTiffIfd&) {},
       [](const TTIFFVars& v) {
         return v.ImageWidth == 4 && v.ImageHeight == 6 && v.BitsPerSample == 8 &&
                v.SamplesPerPixel == 3 && v.RowsPerStrip == 3 && v.StripOffsets.size() == 2 &&
                v.StripByteCounts.size() == 2;
       }},
      {"width as SHORT", 256, [](TTiffIfd& i) { i.Short(256, 4); },
       [](const TTIFFVars& v) { return v.ImageWidth == 4; }},
      {"width SRATIONAL", 256, [](TTiffIfd& i) { i.Entry(256, kSRational, 1, 10289152); },
       [](const TTIFFVars& v) { return v.ImageWidth == 0; }},
      {"width BYTE", 256, [](TTiffIfd& i) { i.Add(256, kByte, {4}); },
       [](const TTIFFVars& v) { return v.ImageWidth == 0; }},
      {"width LONG count 2", 256, [](TTiffIfd& i) { i.Add(256, kLong, {4, 4}); },
       [](const TTIFFVars& v) { return v.ImageWidth == 0; }},
      {"length of type 0, count 2^31", 257,
       [](TTiffIfd& i) { i.Entry(257, 0, 0x80000000u, 542121984); },
       [](const TTIFFVars& v) { return v.ImageHeight == 0; }},
      {"length SSHORT", 257, [](TTiffIfd& i) { i.Add(257, kSShort, {6}); },
       [](const TTIFFVars& v) { return v.ImageHeight == 0; }},
      // RowsPerStrip absent: the whole picture in one strip.
      {"rows per strip RATIONAL", 278, [](TTiffIfd& i) { i.Rational(278, {{3, 1}}); },
       [](const TTIFFVars& v) { return v.RowsPerStrip == 6; }},
      {"rows per strip SHORT count 2", 278, [](TTiffIfd& i) { i.Add(278, kShort, {3, 3}); },
       [](const TTIFFVars& v) { return v.RowsPerStrip == 6; }},
      // Depth and samples: SHORT only; depth once or once per sample.
      {"bits LONG", 258, [](TTiffIfd& i) { i.Add(258, kLong, {8, 8, 8}); },
       [](const TTIFFVars& v) { return v.BitsPerSample == 1; }},
      {"bits once", 258, [](TTiffIfd& i) { i.Short(258, 8); },
       [](const TTIFFVars& v) { return v.BitsPerSample == 8; }},
      {"bits twice for three samples", 258, [](TTiffIfd& i) { i.Add(258, kShort, {8, 8}); },
       [](const TTIFFVars& v) { return v.BitsPerSample == 1; }},
      {"samples LONG", 277, [](TTiffIfd& i) { i.Long(277, 3); },
       [](const TTIFFVars& v) { return v.SamplesPerPixel == 1; }},
      {"samples SHORT count 2", 277, [](TTiffIfd& i) { i.Add(277, kShort, {3, 3}); },
       [](const TTIFFVars& v) { return v.SamplesPerPixel == 1; }},
      // Offsets and counts: SHORT or LONG tables of any length.
      {"offsets SHORT", 273, [](TTiffIfd& i) { i.Add(273, kShort, {200, 300}); },
       [](const TTIFFVars& v) { return v.StripOffsets == std::vector<uint32_t>{200, 300}; }},
      {"offsets RATIONAL", 273, [](TTiffIfd& i) { i.Rational(273, {{200, 1}, {300, 1}}); },
       [](const TTIFFVars& v) { return v.StripOffsets.empty(); }},
      {"offsets BYTE", 273, [](TTiffIfd& i) { i.Add(273, kByte, {200, 44}); },
       [](const TTIFFVars& v) { return v.StripOffsets.empty(); }},
      {"counts SSHORT", 279, [](TTiffIfd& i) { i.Add(279, kSShort, {36, 36}); },
       [](const TTIFFVars& v) { return v.StripByteCounts.empty(); }},
  };
  for (const TTagCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TTIFFVars vars = ReadVars(TTiffBuilder().Add(PictureWith(c.tag, c.entry)).Build());
    EXPECT_TRUE(c.readAsExpected(vars));
  }
}

TEST(TiffSizeTags, DepthsThatDisagreeStillMakeThePictureUnreadable) {
  // Whatever the count, a depth that differs between samples is no depth at all.
  for (const std::vector<uint32_t>& depths :
       {std::vector<uint32_t>{8, 16, 8}, std::vector<uint32_t>{8, 8, 8, 16}}) {
    TTiffIfd ifd = PictureWith(258, [&](TTiffIfd& i) { i.Add(258, kShort, depths); });
    const TPixRead read = ReadPixBytes(TTiffBuilder().Add(ifd).Build());
    EXPECT_TRUE(read.Aborted);
  }
}

TEST(TiffSizeTags, AnAbsentDimensionReadsAsAFileWithoutIt) {
  // A SRATIONAL width: the parameters hold no width and the picture is not decoded, exactly
  // as for a file that has no width tag at all.
  TTiffIfd damaged = PictureWith(256, [](TTiffIfd& i) { i.Entry(256, kSRational, 1, 10289152); });
  TTiffIfd missing = PictureWith(256, [](TTiffIfd&) {});
  for (const TTiffIfd& ifd : {damaged, missing}) {
    const TPixRead read = ReadPixBytes(TTiffBuilder().Add(ifd).Build());
    EXPECT_TRUE(read.Aborted);
    EXPECT_EQ(read.Params->Width(), 0);
    EXPECT_EQ(read.Params->Height(), 6);
    EXPECT_EQ(read.Bitmap->Width(), 0);
  }
}

}  // namespace
}  // namespace tw::test
