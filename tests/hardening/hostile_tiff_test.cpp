// Hostile TIFF files end bounded: a picture the data cannot produce is refused before anything
// is allocated (its parameters still read), and each decode works within its memory budget,
// the counting road being charged only for what it allocates.
#include <gtest/gtest.h>

#include <fstream>

#include "colour/dominant_color_sink.h"
#include "imageio/image_io.h"
#include "platform/utf.h"
#include "support/hostile_tiff.h"
#include "support/temp_dir.h"
#include "support/tiff_builder.h"

namespace tw::test {
namespace {

// What one file costs a decode that refuses it: nothing beyond the strip table's checks.
constexpr uint64_t kRefusalPeak = 64 << 10;

std::u16string WriteFile(const TTempDir& dir, const std::string& name,
                         const std::vector<uint8_t>& bytes) {
  const std::string path = dir.Path(name);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return Utf8ToUtf16(path);
}

struct TLoad {
  bool Aborted = false;
  bool HasBitmap = false;
  bool SinkBegan = false;
  uint64_t Peak = 0;
  std::optional<TColorCount> Counted;
};

// A full load as the colour fields make it: with a counting sink (the streaming road) or
// without one (the bitmap road).
TLoad Load(const std::u16string& path, bool withSink, uint64_t budgetLimit = 0) {
  TDominantColorSink sink(TDominantColorSink::TThreading::kInline);
  TImageIO io;
  if (budgetLimit != 0) io.Params().MemoryBudget().SetLimit(budgetLimit);
  if (withSink) io.Params().SetRowSink(&sink);
  io.LoadFromFileAuto(path);
  io.Params().SetRowSink(nullptr);
  TLoad load;
  load.Aborted = io.Aborting();
  load.HasBitmap = !io.ImgBitmap().IsEmpty();
  load.SinkBegan = sink.HasBegun();
  load.Peak = io.Params().MemoryBudget().Peak();
  if (sink.HasBegun()) load.Counted = sink.Finish();
  return load;
}

TEST(HostileTiff, EveryFileIsRefusedWithItsParametersRead) {
  const TTempDir dir("hostile-tiff");
  for (const THostileTiff& file : HostileTiffs()) {
    SCOPED_TRACE(file.Name + ": " + file.Description);
    EXPECT_LT(file.Bytes.size(), size_t{1} << 20);
    const std::u16string path = WriteFile(dir, file.Name + ".tif", file.Bytes);

    TImageIO params;
    params.ParamsFromFile(path);
    EXPECT_EQ(params.Params().FileType(), file.ParametersRead ? 1 : 0);
    if (file.ParametersRead) {
      EXPECT_EQ(params.Params().Width(), file.Width);
      EXPECT_EQ(params.Params().Height(), file.Height);
    }

    for (const bool withSink : {false, true}) {
      SCOPED_TRACE(withSink ? "streaming road" : "bitmap road");
      const TLoad load = Load(path, withSink);
      EXPECT_TRUE(load.Aborted);
      EXPECT_FALSE(load.HasBitmap);
      EXPECT_FALSE(load.SinkBegan);
      EXPECT_LE(load.Peak, kRefusalPeak);
    }
  }
}

// 1-bit BlackIsZero rows of PackBits: every row all black, in runs of 128 bytes.
std::vector<uint8_t> BilevelPackBits(uint32_t width, uint32_t height, uint32_t rowsPerStrip) {
  const uint32_t rowBytes = (width + 7) / 8;
  std::vector<uint8_t> row;
  for (uint32_t left = rowBytes; left > 0;) {
    const uint32_t run = std::min<uint32_t>(left, 128);
    row.insert(row.end(), {static_cast<uint8_t>(257 - run), 0x00});
    left -= run;
  }
  std::vector<std::vector<uint8_t>> strips;
  for (uint32_t y = 0; y < height; y += rowsPerStrip) {
    std::vector<uint8_t> strip;
    for (uint32_t r = y; r < std::min(height, y + rowsPerStrip); ++r)
      strip.insert(strip.end(), row.begin(), row.end());
    strips.push_back(std::move(strip));
  }
  TTiffIfd ifd;
  ifd.Long(256, width).Long(257, height).Short(258, 1).Short(259, 32773).Short(262, 1);
  ifd.Long(278, rowsPerStrip).Strips(std::move(strips));
  return TTiffBuilder().Add(ifd).Build();
}

TEST(MemoryBudget, APictureLargerThanTheBudgetIsAnsweredWithoutColour) {
  const TTempDir dir("budget");
  // 4096 x 4096 bilevel: a bitmap of 2 MiB, rows counted in batches of a few hundred KiB.
  const std::u16string path = WriteFile(dir, "bilevel.tif", BilevelPackBits(4096, 4096, 64));
  constexpr uint64_t kBitmapBytes = 4096 / 8 * 4096;
  constexpr uint64_t kLimit = 1 << 20;

  const TLoad whole = Load(path, false);
  EXPECT_FALSE(whole.Aborted);
  EXPECT_TRUE(whole.HasBitmap);
  EXPECT_GE(whole.Peak, kBitmapBytes);

  const TLoad refused = Load(path, false, kLimit);
  EXPECT_TRUE(refused.Aborted);
  EXPECT_FALSE(refused.HasBitmap);
  EXPECT_LE(refused.Peak, kLimit);
}

TEST(MemoryBudget, TheStreamingRoadIsChargedOnlyForWhatItAllocates) {
  const TTempDir dir("budget");
  const std::u16string path = WriteFile(dir, "bilevel.tif", BilevelPackBits(4096, 4096, 64));
  constexpr uint64_t kLimit = 1 << 20;  // half the bitmap the picture would fill
  const TLoad counted = Load(path, true, kLimit);
  EXPECT_FALSE(counted.Aborted);
  ASSERT_TRUE(counted.SinkBegan);
  ASSERT_TRUE(counted.Counted.has_value());
  EXPECT_EQ(counted.Counted->count, uint64_t{4096} * 4096);
  EXPECT_EQ(counted.Counted->color, (TRGB{0, 0, 0}));
  // Its row batches, strip band and strip buffers were counted, and stayed within the limit.
  EXPECT_GT(counted.Peak, 0u);
  EXPECT_LE(counted.Peak, kLimit);
}

TEST(MemoryBudget, TheCountersTablesAreReserved) {
  const TTempDir dir("budget");
  const std::u16string path = WriteFile(dir, "honest.tif", HonestDeflateTiff(64, 64, 16));
  const TLoad counted = Load(path, true);
  ASSERT_TRUE(counted.SinkBegan);
  EXPECT_GE(counted.Peak, TDominantColorCounter24::TableBytes(64 * 64));
  // A budget without room for the tables leaves the picture to the bitmap, which it fits.
  const TLoad bitmap = Load(path, true, 1 << 20);
  EXPECT_FALSE(bitmap.SinkBegan);
  EXPECT_FALSE(bitmap.Aborted);
  EXPECT_TRUE(bitmap.HasBitmap);
}

}  // namespace
}  // namespace tw::test
