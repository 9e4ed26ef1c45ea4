// Content tests for TIFF-structured files.
#include <gtest/gtest.h>

#include <vector>

#include "formats/tiff/tiff_detect.h"
#include "tests/support/tiff_builder.h"

namespace tw {
namespace {

using test::TTiffBuilder;
using test::TTiffIfd;

// Defaults give a 4 x 3 image: the smallest directory the TIFF test accepts.
TTiffIfd Image(uint32_t width = 4, uint32_t height = 3) {
  TTiffIfd ifd;
  ifd.Short(256, width).Short(257, height);
  return ifd;
}

// Runs a test from position 5 of the stream and checks the position is put back.
template <typename F>
auto Probe(const std::vector<uint8_t>& tiff, F test) {
  // Five zero bytes come before the TIFF, so each test must treat position 5 as the start. The
  // position check runs whatever the result, so a rejecting test must also restore the position.
  TImgMemStream stream(test::Prepend({0, 0, 0, 0, 0}, tiff));
  stream.SetPosition(5);
  const auto result = test(stream);
  EXPECT_EQ(stream.Position(), 5);
  return result;
}

TEST(DetectTIFF, NeedsWidthAndLengthInTheFirstDirectory) {
  for (bool le : {true, false}) {
    // Tag 259 in place of 257 is rejected, as is a first offset beyond the data, even when the
    // directory itself is well formed.
    EXPECT_TRUE(Probe(TTiffBuilder(le).Add(Image()).Build(), TryTIFFStream));
    TTiffIfd noLength;
    noLength.Short(256, 4).Short(259, 1);
    EXPECT_FALSE(Probe(TTiffBuilder(le).Add(noLength).Build(), TryTIFFStream));
    EXPECT_FALSE(Probe(TTiffBuilder(le).Add(Image()).FirstOffset(0x10000).Build(), TryTIFFStream));
  }
  // A bare header and data without an "II" or "MM" mark are both rejected.
  EXPECT_FALSE(Probe({'I', 'I', 42, 0, 8, 0, 0, 0}, TryTIFFStream));  // nothing after the header
  EXPECT_FALSE(Probe({'P', 'K', 3, 4, 8, 0, 0, 0, 0, 0, 0}, TryTIFFStream));
}

TEST(DetectTIFF, BigEndianWithNinthByteBAIsNotTIFF) {
  // The first directory at offset 10, the bytes 8 and 9 free to hold 0xBA.
  auto shifted = TTiffBuilder(false).Add(Image()).FirstOffset(10).Build();
  // Inserting two bytes at 8 moves the directory to the offset 10 that the header names. Only byte
  // 8 then differs between the two probes: 0xBA is refused and 0xBB accepted.
  shifted.insert(shifted.begin() + 8, {0xBA, 0x00});
  EXPECT_FALSE(Probe(shifted, TryTIFFStream));
  shifted[8] = 0xBB;
  EXPECT_TRUE(Probe(shifted, TryTIFFStream));
}

TEST(DetectCameraRaw, MarkersOfRawFiles) {
  TTiffIfd dng = Image();
  // Tag 50706 is accepted with type 1. The same four bytes with type 7, in wrongType below, are
  // refused, so the type is checked too.
  dng.Raw(50706, 1, 4, {1, 4, 0, 0});
  TTiffIfd cfa = Image();
  cfa.Short(262, 32803);
  TTiffIfd linearRaw = Image();
  linearRaw.Short(262, 34892);
  TTiffIfd preview = Image(160, 120);
  // The same preview entries pass at width 160 and fail at 200, so the preview width is limited
  // somewhere between the two.
  preview.Entry(330, 4, 1, 8).Long(37398, 1);
  TTiffIfd bigPreview = Image(200, 120);
  bigPreview.Entry(330, 4, 1, 8).Long(37398, 1);
  TTiffIfd wrongType = Image();
  wrongType.Raw(50706, 7, 4, {1, 4, 0, 0});
  for (bool le : {true, false}) {
    EXPECT_TRUE(Probe(TTiffBuilder(le).Add(dng).Build(), IsCameraRawTIFF));
    EXPECT_TRUE(Probe(TTiffBuilder(le).Add(cfa).Build(), IsCameraRawTIFF));
    EXPECT_TRUE(Probe(TTiffBuilder(le).Add(linearRaw).Build(), IsCameraRawTIFF));
    EXPECT_TRUE(Probe(TTiffBuilder(le).Add(preview).Build(), IsCameraRawTIFF));
    EXPECT_FALSE(Probe(TTiffBuilder(le).Add(bigPreview).Build(), IsCameraRawTIFF));
    EXPECT_FALSE(Probe(TTiffBuilder(le).Add(wrongType).Build(), IsCameraRawTIFF));
    EXPECT_FALSE(Probe(TTiffBuilder(le).Add(Image()).Build(), IsCameraRawTIFF));
  }
}

TEST(DetectHDPhoto, LittleEndianWithAllFiveTags) {
  TTiffIfd hdp;
  // All five tags are needed, and only in little-endian data: the big-endian build and the set
  // missing 48321 are both refused.
  for (uint16_t tag : {48129, 48256, 48257, 48320, 48321}) hdp.Long(tag, 1);
  EXPECT_TRUE(Probe(TTiffBuilder(true).Add(hdp).Build(), TryHDPStream));
  EXPECT_FALSE(Probe(TTiffBuilder(false).Add(hdp).Build(), TryHDPStream));
  TTiffIfd missing;
  for (uint16_t tag : {48129, 48256, 48257, 48320}) missing.Long(tag, 1);
  EXPECT_FALSE(Probe(TTiffBuilder(true).Add(missing).Build(), TryHDPStream));
}

TEST(ClassifyTIFF, AgreesWithTheSeparateTests) {
  TTiffIfd dng = Image();
  dng.Raw(50706, 1, 4, {1, 4, 0, 0});
  TTiffIfd hdp = Image();
  for (uint16_t tag : {48129, 48256, 48257, 48320, 48321}) hdp.Long(tag, 1);
  TTiffIfd noLength;
  noLength.Short(256, 4);
  TTiffIfd hdpWithoutSize;
  for (uint16_t tag : {48129, 48256, 48257, 48320, 48321}) hdpWithoutSize.Long(tag, 1);
  std::vector<std::vector<uint8_t>> files = {{'I', 'I', 42, 0, 8, 0, 0, 0},
                                             {'P', 'K', 3, 4, 8, 0, 0, 0, 0, 0, 0}};
  // Each directory is built both with a reachable first offset and with one at 0x10000, beyond the
  // data.
  for (bool le : {true, false})
    for (const TTiffIfd& ifd : {Image(), dng, hdp, noLength, hdpWithoutSize}) {
      files.push_back(TTiffBuilder(le).Add(ifd).Build());
      files.push_back(TTiffBuilder(le).Add(ifd).FirstOffset(0x10000).Build());
    }
  // The expected family follows a fixed priority: HD Photo first, then TIFF, and within TIFF
  // camera raw before plain TIFF.
  for (size_t i = 0; i < files.size(); ++i) {
    TTIFFFamily expected = TTIFFFamily::kNone;
    if (Probe(files[i], TryHDPStream))
      expected = TTIFFFamily::kHDPhoto;
    else if (Probe(files[i], TryTIFFStream))
      expected = Probe(files[i], IsCameraRawTIFF) ? TTIFFFamily::kCameraRaw : TTIFFFamily::kTIFF;
    EXPECT_EQ(
        Probe(files[i], [](TImgStream& s) { return static_cast<int>(ClassifyTIFFStream(s)); }),
        static_cast<int>(expected))
        << "file " << i;
  }
}

}  // namespace
}  // namespace tw
