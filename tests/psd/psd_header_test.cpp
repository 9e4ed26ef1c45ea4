// The header test shared by detection and the reader: what is refused, and that a refused
// file leaves nothing behind.
#include <gtest/gtest.h>

#include "formats/psd/psd_reader.h"
#include "imageio/img_stream.h"
#include "psd/psd_builder.h"
#include "psd/psd_test_read.h"

namespace tw::test {
namespace {

// One header variant: the channel count, bit depth, colour mode and version given to the builder,
// and whether both detection and the reader must accept it.
struct THeaderCase {
  const char* what;
  int channels;
  int depth;
  int mode;
  uint16_t version;
  bool accepted;
};

TEST(PSDHeader, DetectionAndReaderApplyTheSameChecks) {
  // The table pins the boundaries. Only version 1 passes. Channels 0 and 25 are refused, while 24
  // channels at depth 16 pass. Depths 0, 17 and 32 are refused, while 1, 8 and 16 pass. Mode 9
  // passes and mode 10 is refused.
  const THeaderCase cases[] = {
      {"8-bit RGB", 3, 8, 3, 1, true},     {"version 2", 3, 8, 3, 2, false},
      {"version 0", 3, 8, 3, 0, false},    {"no channel", 0, 8, 3, 1, false},
      {"25 channels", 25, 8, 3, 1, false}, {"24 channels at depth 16", 24, 16, 3, 1, true},
      {"depth 0", 3, 0, 3, 1, false},      {"depth 32", 3, 32, 3, 1, false},
      {"depth 17", 3, 17, 3, 1, false},    {"depth 1", 1, 1, 0, 1, true},
      {"mode 9", 3, 8, 9, 1, true},        {"mode 10", 3, 8, 10, 1, false},
      {"mode 5 passes", 3, 8, 5, 1, true},
  };
  for (const THeaderCase& c : cases) {
    // The builder takes channels, height, width, depth and mode in that order, as
    // ParametersComeFromTheHeader shows, so each case is a 2 x 2 picture.
    const TBytes file = TPSDBuilder(c.channels, 2, 2, c.depth, c.mode).Version(c.version).Build();
    TImgMemStream stream{TBytes(file)};
    stream.SetPosition(0);
    EXPECT_EQ(TryPSDStream(stream), c.accepted) << c.what;
    // Detection must leave the stream where it found it, whether it accepts or refuses, so
    // whatever reads next starts from the same byte.
    EXPECT_EQ(stream.Position(), 0) << c.what;

    // This is a parameters-only read. The reader's abort flag must be the exact inverse of
    // detection's verdict in every case.
    const TPSDReadResult read = ReadPSD(file, {.bitmap = false, .layerList = false});
    EXPECT_EQ(read.aborted, !c.accepted) << c.what;
  }
}

TEST(PSDHeader, DetectionRestoresAnInnerPosition) {
  // Three leading bytes put the PSD data at offset 3, so detection must work from the current
  // position rather than from the stream start.
  TBytes file = {1, 2, 3};
  const TBytes psd = TPSDBuilder(3, 1, 1, 8, 3).Build();
  file.insert(file.end(), psd.begin(), psd.end());
  TImgMemStream stream(std::move(file));
  stream.SetPosition(3);
  EXPECT_TRUE(TryPSDStream(stream));
  EXPECT_EQ(stream.Position(), 3);
  stream.SetPosition(0);
  // From offset 0 the first bytes are not PSD data, so detection refuses and still restores
  // position 0.
  EXPECT_FALSE(TryPSDStream(stream));
  EXPECT_EQ(stream.Position(), 0);
}

TEST(PSDHeader, ShortOrForeignDataIsRefused) {
  const TBytes psd = TPSDBuilder(3, 1, 1, 8, 3).Build();
  // Every prefix shorter than the 26-byte header is refused by detection and aborts the reader.
  for (size_t size = 0; size < 26; ++size) {
    TImgMemStream stream(TBytes(psd.begin(), psd.begin() + static_cast<long>(size)));
    EXPECT_FALSE(TryPSDStream(stream)) << size;
    EXPECT_TRUE(ReadPSD(TBytes(psd.begin(), psd.begin() + static_cast<long>(size))).aborted);
  }
  TBytes foreign = psd;
  // Altering the fourth signature byte turns the data into a foreign file.
  foreign[3] = 'T';
  EXPECT_TRUE(ReadPSD(foreign).aborted);
}

TEST(PSDHeader, RefusedFileWritesNothing) {
  // Version 2 refuses the file even though a 72 dpi resolution resource follows, so that resource
  // must never be applied.
  const TBytes file = TPSDBuilder(3, 7, 9, 8, 3)
                          .Version(2)
                          .Resource(1005, {0, 72, 0, 0, 0, 1, 0, 1, 0, 72, 0, 0, 0, 1, 0, 1})
                          .Build();
  const TPSDReadResult read = ReadPSD(file);
  EXPECT_TRUE(read.aborted);
  EXPECT_EQ(read.params->Width(), 0);
  EXPECT_EQ(read.params->Height(), 0);
  EXPECT_EQ(read.params->ImageCount(), 0);
  // A value of 300 differs both from the resource's 72 and from the 96 an accepted file without
  // resolution gets, so nothing from the refused file was written into the parameters.
  EXPECT_EQ(read.params->DpiX(), 300);
  EXPECT_TRUE(read.bitmap->IsEmpty());
}

TEST(PSDHeader, ParametersComeFromTheHeader) {
  const TBytes file = TPSDBuilder(4, 7, 9, 16, 3).Build();
  const TPSDReadResult read = ReadPSD(file, {.bitmap = false, .layerList = false});
  ASSERT_FALSE(read.aborted);
  const TIOParamsVals& p = *read.params;
  EXPECT_EQ(p.ImageCount(), 1);
  EXPECT_EQ(p.Width(), 9);
  EXPECT_EQ(p.OriginalWidth(), 9);
  EXPECT_EQ(p.Height(), 7);
  EXPECT_EQ(p.OriginalHeight(), 7);
  EXPECT_EQ(p.BitsPerSample(), 16);
  EXPECT_EQ(p.SamplesPerPixel(), 4);
  // With no resolution resource, an accepted file reports 96 dpi on both axes.
  EXPECT_EQ(p.DpiX(), 96);
  EXPECT_EQ(p.DpiY(), 96);
}

}  // namespace
}  // namespace tw::test
