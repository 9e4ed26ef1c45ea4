// Image resources: resolution, profile, IPTC, XMP, transparent index and thumbnail, the pad
// byte after odd data, names, and blocks that end the section early.
#include <gtest/gtest.h>

#include "icc/img_icc.h"
#include "psd/jpeg_fixture.h"
#include "psd/psd_builder.h"
#include "psd/psd_test_read.h"

namespace tw::test {
namespace {

// Resolution info: 16.16 horizontal resolution, two units, vertical resolution, two units.
TBytes ResolutionInfo(uint32_t horizontal, uint32_t vertical) {
  // The 16 bytes are a 32-bit horizontal value, two 16-bit unit words set to 1, a 32-bit vertical
  // value and two more unit words.
  TBigEndianWriter w;
  return w.U32(horizontal).U16(1).U16(1).U32(vertical).U16(1).U16(1).bytes;
}

TPSDReadResult ReadParams(const TPSDBuilder& builder) {
  // Parameters-only read, with no bitmap and no layer list.
  return ReadPSD(builder.Build(), {.bitmap = false, .layerList = false});
}

TEST(PSDResources, ResolutionIsTruncatedFixedPoint) {
  // Each case pairs 16.16 fixed-point resolutions with the whole dpi expected. The fraction is
  // dropped, so (299 << 16) + 58982, about 299.9, gives 299, and 65535, just under 1.0, gives 0.
  struct TCase {
    uint32_t horizontal, vertical;
    int dpiX, dpiY;
  } cases[] = {
      {72u << 16, 72u << 16, 72, 72},
      {(299u << 16) + 58982u, 150u << 16, 299, 150},  // 299.9 dpi
      {(1u << 16) - 1, 300u << 16, 0, 300},
  };
  for (const TCase& c : cases) {
    const TPSDReadResult read = ReadParams(
        TPSDBuilder(3, 1, 1, 8, 3).Resource(1005, ResolutionInfo(c.horizontal, c.vertical)));
    EXPECT_EQ(read.params->DpiX(), c.dpiX);
    EXPECT_EQ(read.params->DpiY(), c.dpiY);
  }
  // With no 1005 resource the default is 96.
  EXPECT_EQ(ReadParams(TPSDBuilder(3, 1, 1, 8, 3)).params->DpiX(), 96);
  // Shorter than 16 bytes: ignored.
  TBytes shortInfo = ResolutionInfo(72u << 16, 72u << 16);
  shortInfo.resize(15);
  // At 15 bytes the block is one short of the 16 needed, so it is ignored and the default 96
  // stays.
  EXPECT_EQ(ReadParams(TPSDBuilder(3, 1, 1, 8, 3).Resource(1005, shortInfo)).params->DpiX(), 96);
}

TEST(PSDResources, ProfileIptcAndXmp) {
  TImgICC adobe;
  // A real Adobe RGB profile is built here, so the read profile can be compared by its
  // description.
  adobe.Assign_AdobeRGB1998();
  const TBytes profile(adobe.RawBytes().begin(), adobe.RawBytes().end());
  // The IPTC bytes must come back raw and unchanged.
  const TBytes iptc = {0x1C, 0x02, 0x05, 0x00, 0x03, 'a', 'b', 'c'};
  const std::string xmp = "<x:xmpmeta/>";
  // The resource ids used are 1028 for IPTC, 1039 for the ICC profile and 1060 for XMP.
  const TPSDReadResult read = ReadParams(TPSDBuilder(3, 1, 1, 8, 3)
                                             .Resource(1028, iptc)
                                             .Resource(1039, profile)
                                             .Resource(1060, TBytes(xmp.begin(), xmp.end())));
  ASSERT_TRUE(read.params->HasInputICCProfileObject());
  EXPECT_TRUE(read.params->InputICCProfile().IsValid());
  EXPECT_EQ(read.params->InputICCProfile().Description(), adobe.Description());
  EXPECT_EQ(read.params->IPTC_Info().Raw(), iptc);
  EXPECT_EQ(read.params->XMP_Info(), xmp);
}

TEST(PSDResources, NoProfileResourceLeavesNoProfile) {
  const TPSDReadResult read = ReadParams(TPSDBuilder(3, 1, 1, 8, 3));
  // Either no profile object or an invalid one is accepted as "no profile".
  EXPECT_FALSE(read.params->HasInputICCProfileObject() && read.params->InputICCProfile().IsValid());
}

TEST(PSDResources, OddLengthsAndNamesKeepTheBlocksAfterThemReadable) {
  const std::string xmp = "xmp";
  // Names of 0 to 4 characters cover both odd and even lengths, so any padding after a name must
  // be skipped correctly for later blocks to be found.
  const char* names[] = {"", "a", "ab", "abc", "abcd"};
  for (const char* name : names) {
    const TPSDReadResult read =
        ReadParams(TPSDBuilder(3, 1, 1, 8, 3)
                       .Resource(1000, {1, 2, 3}, name)  // odd data, then a pad byte
                       .Resource(1060, TBytes(xmp.begin(), xmp.end()), name)
                       .Resource(1005, ResolutionInfo(72u << 16, 72u << 16)));
    EXPECT_EQ(read.params->XMP_Info(), xmp) << '"' << name << '"';
    EXPECT_EQ(read.params->DpiX(), 72) << '"' << name << '"';
  }
}

TEST(PSDResources, BadBlocksEndTheSectionButNotTheFile) {
  // Second block: no signature; then a block whose length runs past the file.
  TBigEndianWriter good;
  // A well-formed block: the signature, id 1005, a zero name word, and a length of 16 followed by
  // the resolution info.
  good.Text("8BIM").U16(1005).U16(0).U32(16).Raw(ResolutionInfo(72u << 16, 72u << 16));
  // Each tail follows the good block and must end resource parsing. The tails are a foreign
  // signature, a zero length, a length with the top bit set, and a length running past the file.
  struct TCase {
    const char* what;
    TBytes tail;
  } cases[] = {
      {"foreign signature", TBigEndianWriter().Text("8BIX").U16(1060).U16(0).U32(1).U16(0).bytes},
      {"zero length", TBigEndianWriter().Text("8BIM").U16(1060).U16(0).U32(0).bytes},
      {"negative length", TBigEndianWriter().Text("8BIM").U16(1060).U16(0).U32(0x80000000u).bytes},
      {"length beyond the file",
       TBigEndianWriter().Text("8BIM").U16(1060).U16(0).U32(100000).U16(0).bytes},
  };
  for (const TCase& c : cases) {
    TBytes section = good.bytes;
    section.insert(section.end(), c.tail.begin(), c.tail.end());
    const TPSDReadResult read = ReadPSD(TPSDBuilder(3, 1, 2, 8, 3)
                                            .RawResources(section)
                                            .Merged({{10, 11}, {20, 21}, {30, 31}}, 0)
                                            .Build());
    EXPECT_FALSE(read.aborted) << c.what;
    EXPECT_EQ(read.params->DpiX(), 72) << c.what;
    // The XMP in the bad block must never be applied, while the earlier 72 dpi block still is.
    EXPECT_EQ(read.params->XMP_Info(), "") << c.what;
    // The merged image after the section is found.
    ASSERT_EQ(read.bitmap->Width(), 2) << c.what;
    // The merged image must be located independently of where block parsing stopped.
    EXPECT_EQ(Pixel24(*read.bitmap, 1, 0), (TRGB{31, 21, 11})) << c.what;
  }
}

TEST(PSDResources, TransparentIndexNeedsTwoBytes) {
  const TBytes file = TPSDBuilder(1, 1, 2, 8, 2)
                          .ColorTable({{1, 2, 3}, {4, 5, 6}})
                          .Resource(1047, {0})
                          .Merged({{0, 1}}, 0)
                          .Build();
  const TPSDReadResult read = ReadPSD(file);
  EXPECT_FALSE(read.bitmap->HasAlphaChannel());
}

TBytes ThumbnailResource(const TBytes& jpeg) {
  // Twenty-eight zero bytes precede the JPEG, and the reader takes the JPEG from after them.
  TBytes data(28, 0);
  data.insert(data.end(), jpeg.begin(), jpeg.end());
  return data;
}

TEST(PSDResources, ThumbnailIsDecodedIntoTheThumbnailBitmap) {
  const TBytes file = TPSDBuilder(3, 1, 2, 8, 3)
                          .Resource(1036, ThumbnailResource(SolidJpeg(16, 8, 255, 0, 0)))
                          .Merged({{1, 1}, {2, 2}, {3, 3}}, 0)
                          .Build();
  const TPSDReadResult params = ReadPSD(file, {.bitmap = false, .layerList = false});
  // Even a parameters-only read decodes the 16 x 8 thumbnail, while Width stays the picture's 2.
  ASSERT_NE(params.params->EXIF_Bitmap(), nullptr);
  EXPECT_EQ(params.params->EXIF_Bitmap()->Width(), 16);
  EXPECT_EQ(params.params->EXIF_Bitmap()->Height(), 8);
  EXPECT_EQ(params.params->Width(), 2);
  EXPECT_FALSE(params.params->HasInputICCProfileObject() &&
               params.params->InputICCProfile().IsValid());

  const TPSDReadResult full = ReadPSD(file);
  EXPECT_EQ(full.bitmap->Width(), 2);  // the merged image, not the thumbnail

  // With getThumbnail the thumbnail becomes the bitmap. JPEG is lossy, so the red is checked
  // against loose bounds.
  const TPSDReadResult thumb = ReadPSD(file, {.getThumbnail = true});
  ASSERT_EQ(thumb.bitmap->Width(), 16);
  const TRGB red = Pixel24(*thumb.bitmap, 3, 3);
  EXPECT_GT(red.r, 240);
  EXPECT_LT(red.g, 16);
}

TEST(PSDResources, ShortThumbnailIsIgnored) {
  const TBytes file =
      TPSDBuilder(3, 1, 1, 8, 3).Resource(1036, TBytes(27, 0)).Merged({{1}, {2}, {3}}, 0).Build();
  const TPSDReadResult read = ReadPSD(file, {.getThumbnail = true});
  EXPECT_EQ(read.params->EXIF_Bitmap(), nullptr);
  EXPECT_EQ(read.bitmap->Width(), 1);
}

}  // namespace
}  // namespace tw::test
