// Damaged files: truncation at every offset, corrupted bytes, headers that claim absurd
// sizes, and merged data cut short. Every case must end with a defined result.
#include <gtest/gtest.h>

#include "psd/jpeg_fixture.h"
#include "psd/psd_builder.h"
#include "psd/psd_test_read.h"

namespace tw::test {
namespace {

// Builds one 4 × 3 RGB file with four channels that reaches most of the parser. It holds a 2 × 2
// layer with a 20-byte mask and a padded name, whose alpha (-1) and colour channels alternate
// between PackBits and raw. The layer also has a "luni" block. The resources are a named one, one
// with 28 zero bytes before an 8 × 8 JPEG, and one with odd-length data. Each merged plane is 12
// bytes, valued 1 to 4 by channel.
TBytes RichFile(int compression) {
  TPSDLayerDesc layer;
  layer.top = 0;
  layer.left = 1;
  layer.bottom = 2;
  layer.right = 3;
  layer.maskBlock = TBytes(20, 0);
  layer.name = "layer";
  layer.channels = {{-1, PackBitsChannel({255, 255, 0, 9}, 2), {}},
                    {0, RawChannel({1, 2, 3, 4}), {}},
                    {1, PackBitsChannel({5, 6, 7, 8}, 2), {}},
                    {2, RawChannel({9, 9, 9, 9}), {}}};
  layer.additional = {{"luni", TBytes(12, 0)}};
  TBytes thumbnail(28, 0);
  const TBytes jpeg = SolidJpeg(8, 8, 0, 0, 255);
  thumbnail.insert(thumbnail.end(), jpeg.begin(), jpeg.end());
  return TPSDBuilder(4, 3, 4, 8, 3)
      .Resource(1005, TBytes(16, 1), "res")
      .Resource(1036, thumbnail)
      .Resource(1060, {'x'})
      .Layer(layer)
      .Merged({TBytes(12, 1), TBytes(12, 2), TBytes(12, 3), TBytes(12, 4)}, compression)
      .Build();
}

// Only the size is checked. A missing or empty bitmap passes, and a decode may report up to 4 × 8.
void ExpectSane(const TPSDReadResult& read, const char* what, size_t at) {
  if (read.bitmap && !read.bitmap->IsEmpty()) {
    EXPECT_LE(read.bitmap->Width(), 4) << what << " at " << at;
    EXPECT_LE(read.bitmap->Height(), 8) << what << " at " << at;
  }
}

TEST(PSDDamage, TruncationAtEveryOffset) {
  for (int compression : {0, 1}) {
    const TBytes file = RichFile(compression);
    // Every proper prefix, from zero bytes up, is read three ways. The parameters-only result is
    // discarded, since that read only has to return.
    for (size_t size = 0; size < file.size(); ++size) {
      const TBytes cut(file.begin(), file.begin() + static_cast<long>(size));
      ExpectSane(ReadPSD(cut), "truncated", size);
      ExpectSane(ReadPSD(cut, {.loadLayers = true}), "truncated with layers", size);
      ReadPSD(cut, {.bitmap = false, .layerList = false});
    }
    // Intact, it decodes completely.
    const TPSDReadResult whole = ReadPSD(file);
    EXPECT_FALSE(whole.aborted);
    // TRGB lists blue first. Planes 1, 2 and 3 are red, green and blue, and the fourth plane is
    // alpha.
    EXPECT_EQ(Pixel24(*whole.bitmap, 3, 2), (TRGB{3, 2, 1}));
  }
}

TEST(PSDDamage, CorruptedBytesAtEveryOffset) {
  const TBytes file = RichFile(1);
  // The values sit at the byte extremes and on either side of the signed boundary.
  for (uint8_t value : {uint8_t{0x00}, uint8_t{0x7F}, uint8_t{0x80}, uint8_t{0xFF}}) {
    for (size_t at = 0; at < file.size(); ++at) {
      TBytes bad = file;
      bad[at] = value;
      ExpectSane(ReadPSD(bad, {.loadLayers = true}), "corrupted", at);
      ReadPSD(bad);
    }
  }
}

constexpr const char* kHeader =
    "damaged: PSD: the header's version, channels, size, depth or mode is out of range";

TEST(PSDDamage, AbsurdDimensionsAreRefusedWithoutAllocating) {
  struct TCase {
    const char* what;
    uint32_t height, width;
    int depth;
    int compression;
    bool sizeInRange;  // the parameters still answer; only the decode is refused
    const char* failure;  // the check that refuses the decode
  } cases[] = {
      {"raw, 2^31-1 square", 0x7FFFFFFF, 0x7FFFFFFF, 8, 0, false, kHeader},
      {"packbits, 2^31-1 square", 0x7FFFFFFF, 0x7FFFFFFF, 8, 1, false, kHeader},
      {"packbits, one very wide row", 1, 0x7FFFFFFF, 16, 1, false, kHeader},
      {"raw, width above int", 2, 0x80000000u, 8, 0, false, kHeader},
      {"packbits, height above int", 0xFFFFFFFFu, 2, 8, 1, false, kHeader},
      {"packbits, 30000 square", 30000, 30000, 8, 1, true,
       "damaged: PSD: the RLE row counts run past the file"},
      {"raw, 30000 square", 30000, 30000, 8, 0, true,
       "too large for its data: PSD: the image data cannot fill the picture"},
  };
  for (const TCase& c : cases) {
    TBigEndianWriter data;
    data.U16(static_cast<uint32_t>(c.compression)).Raw(TBytes(600, 0x81));
    const TBytes file =
        TPSDBuilder(3, c.height, c.width, c.depth, 3).MergedBytes(data.bytes).Build();
    const TPSDReadResult read = ReadPSD(file, {.prefill = 7});
    EXPECT_TRUE(read.aborted) << c.what;
    EXPECT_EQ(read.failure.Text(), c.failure) << c.what;
    EXPECT_EQ(read.bitmap->Width(), 3) << c.what;  // untouched
    const TPSDReadResult params = ReadPSD(file, {.bitmap = false, .layerList = false});
    EXPECT_EQ(params.aborted, !c.sizeInRange) << c.what;
  }
}

TEST(PSDDamage, PackBitsRowCountsBeyondTheDataAreRefusedWithoutAllocating) {
  // 20000 x 20000 in three channels: the row table claims 65535 bytes for every row, but
  // only 4 KB of data follow it, which cannot unpack into 1.2 GB of samples.
  constexpr uint32_t kSide = 20000;
  TBigEndianWriter data;
  data.U16(1);
  // The 3 × 20000 counts take 120000 bytes and do fit. Each 0x81 0x81 pair expands to at most 128
  // bytes, so the 4096 bytes give at most 262144 samples.
  for (uint32_t row = 0; row < 3 * kSide; ++row) data.U16(0xFFFF);
  data.Raw(TBytes(4096, 0x81));
  const TBytes file = TPSDBuilder(3, kSide, kSide, 8, 3).MergedBytes(data.bytes).Build();
  const TPSDReadResult read = ReadPSD(file, {.prefill = 7});
  EXPECT_TRUE(read.aborted);
  EXPECT_EQ(read.failure.Text(), "too large for its data: PSD: the image data cannot fill the picture");
  EXPECT_EQ(read.bitmap->Width(), 3);  // untouched
}

TEST(PSDDamage, RawMergedDataCutShortIsRefused) {
  TBytes file =
      TPSDBuilder(3, 2, 2, 8, 3).Merged({TBytes(4, 1), TBytes(4, 2), TBytes(4, 3)}, 0).Build();
  // Drops one of the 12 raw sample bytes of a 2 × 2 RGB image. Here the bitmap is left empty
  // rather than untouched.
  file.pop_back();
  const TPSDReadResult read = ReadPSD(file);
  EXPECT_TRUE(read.aborted);
  EXPECT_EQ(read.failure.Reason(), TFailure::fTooLarge) << read.failure.Text();
  EXPECT_TRUE(read.bitmap->IsEmpty());
}

TEST(PSDDamage, PackBitsRowsMissingAtTheEndStayZero) {
  // Three channels of two rows of 64 equal bytes: each row packs to two bytes.
  TBytes file = TPSDBuilder(3, 2, 64, 8, 3)
                    .Merged({TBytes(128, 10), TBytes(128, 20), TBytes(128, 30)}, 1)
                    .Build();
  // Each 64-byte row packs to C1 and its value, so the last two bytes are the third channel's
  // second row.
  file.erase(file.end() - 2, file.end());  // the last row of the last channel is gone
  const TPSDReadResult read = ReadPSD(file);
  ASSERT_EQ(read.bitmap->Width(), 64);
  EXPECT_EQ(Pixel24(*read.bitmap, 5, 0), (TRGB{30, 20, 10}));
  // Only blue, listed first, is zero on the missing row, and row 0 is complete.
  EXPECT_EQ(Pixel24(*read.bitmap, 5, 1), (TRGB{0, 20, 10}));
}

TEST(PSDDamage, PackBitsRowsThatOverflowAreCutToTheRow) {
  // Every row claims 128 bytes of a 4-byte row, and one header asks for more bytes than
  // the row holds.
  TBigEndianWriter data;
  // Compression 1, then row sizes 2, 3 and 2 for the three single-row channels.
  data.U16(1).U16(2).U16(3).U16(2);
  data.U8(0x81).U8(0x11);           // channel 0: run of 128
  data.U8(0x7F).U8(0x22).U8(0x23);  // channel 1: literal of 128 with 2 bytes present
  data.U8(0x81).U8(0x33);
  const TPSDReadResult read = ReadPSD(TPSDBuilder(3, 1, 4, 8, 3).MergedBytes(data.bytes).Build());
  ASSERT_EQ(read.bitmap->Width(), 4);
  EXPECT_EQ(Pixel24(*read.bitmap, 0, 0), (TRGB{0x33, 0x22, 0x11}));
  EXPECT_EQ(Pixel24(*read.bitmap, 1, 0), (TRGB{0x33, 0x23, 0x11}));
  // Green stays zero from pixel 2 on because the literal's bytes are absent, while both runs stop
  // at the row's 4 bytes.
  EXPECT_EQ(Pixel24(*read.bitmap, 3, 0), (TRGB{0x33, 0x00, 0x11}));
}

// Each section starts with a layer info length of 100 that its bytes do not hold. The second case
// declares 65535 channels for a 5 × 5 layer. The third has opacity FF and an extra-data length of
// 0xFFFFFFF0. The last claims 32767 layers, and none may yield a layer.
TEST(PSDDamage, HostileLayerSectionLengths) {
  struct TCase {
    const char* what;
    TBytes section;
  } cases[] = {
      {"count without records", TBigEndianWriter().U32(100).U16(1).bytes},
      {"channel count beyond the file",
       TBigEndianWriter().U32(100).U16(1).U32(0).U32(0).U32(5).U32(5).U16(0xFFFF).bytes},
      {"huge extra data", TBigEndianWriter()
                              .U32(100)
                              .U16(1)
                              .U32(0)
                              .U32(0)
                              .U32(5)
                              .U32(5)
                              .U16(0)
                              .Text("8BIMnorm")
                              .U32(0xFF000000u)
                              .U32(0xFFFFFFF0u)
                              .bytes},
      {"many layers", TBigEndianWriter().U32(100).U16(0x7FFF).bytes},
  };
  for (const TCase& c : cases) {
    const TBytes file =
        TPSDBuilder(3, 1, 1, 8, 3).LayerSectionBytes(c.section).Merged({{1}, {2}, {3}}, 0).Build();
    const TPSDReadResult read = ReadPSD(file, {.loadLayers = true});
    EXPECT_TRUE(read.layers.empty()) << c.what;
  }
}

}  // namespace
}  // namespace tw::test
