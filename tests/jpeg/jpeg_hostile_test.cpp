// Hostile JPEG files whose headers claim far more work than their data justifies: the
// parameters still answer, the decode is refused before anything is allocated, for the
// reason each file shows; honest and truncated files stay decodable.
#include <gtest/gtest.h>

#include "formats/jpeg/jpeg_data_bound.h"
#include "imageio/img_stream.h"
#include "jpeg/jpeg_test_support.h"
#include "support/hostile_jpeg.h"

namespace tw::test {
namespace {

TJpegFrame GreyOrYcc(uint32_t width, uint32_t height, int components, bool progressive) {
  TJpegFrame frame;
  frame.Width = width;
  frame.Height = height;
  frame.Progressive = progressive;
  for (int c = 1; c <= components; ++c) frame.Components.push_back({c, 1, 1});
  return frame;
}

TJpegScanLayout LayoutOf(const TBytes& jpeg) {
  TImgMemStream stream = TImgMemStream::View(jpeg);
  return ReadJpegScanLayout(stream, kJpegMaxScans);
}

struct THostileCase {
  const char* what;
  TBytes (*make)();
  int width, height, components;
  bool progressive;
  TJpegDataVerdict verdict;
  bool overBudget;  // refused because its coefficient arrays exceed the memory budget
};

TEST(JpegHostile, EachFileIsRefusedForItsReasonWhileItsParametersAnswer) {
  const THostileCase cases[] = {
      {"1 MB, 65500 x 7800, end-of-block runs", EobRunFloodJpeg, 65500, 7800, 3, true,
       TJpegDataVerdict::kJustified, true},
      {"65500 x 4000 with 499 scans", ManySweepsJpeg, 65500, 4000, 1, true,
       TJpegDataVerdict::kTooManyPasses, false},
      {"3000 scans", ScanPileJpeg, 1024, 768, 1, true, TJpegDataVerdict::kTooManyScans, false},
      {"baseline 65500 x 65500 from 100 bytes", TinyHugeBaselineJpeg, 65500, 65500, 1, false,
       TJpegDataVerdict::kScanOverclaims, false},
  };
  for (const THostileCase& c : cases) {
    const TBytes jpeg = c.make();
    ASSERT_LE(jpeg.size(), size_t{1} << 20) << c.what;
    const TJpegFrame frame =
        GreyOrYcc(static_cast<uint32_t>(c.width), static_cast<uint32_t>(c.height), c.components,
                  c.progressive);
    const TJpegScanLayout layout = LayoutOf(jpeg);
    EXPECT_EQ(WeighJpegData(frame, layout), c.verdict) << c.what;
    EXPECT_EQ(JpegCoefficientBytes(frame, layout) > TMemoryBudget::DefaultLimit(), c.overBudget)
        << c.what;

    TJpegReadOptions paramsOnly;
    paramsOnly.ParamsOnly = true;
    TJpegRead header;
    RunJpegRead(header, jpeg, paramsOnly);
    EXPECT_FALSE(header.aborted) << c.what;
    EXPECT_EQ(header.params.Width(), c.width) << c.what;
    EXPECT_EQ(header.params.Height(), c.height) << c.what;

    TJpegRead full;
    RunJpegRead(full, jpeg);
    EXPECT_TRUE(full.aborted) << c.what;
    EXPECT_EQ(full.rows, 0) << c.what;
    EXPECT_TRUE(full.bitmap.IsEmpty()) << c.what;
    EXPECT_EQ(full.params.MemoryBudget().InUse(), 0u) << c.what;  // nothing kept reserved
  }
}

TEST(JpegHostile, CoefficientArraysBeyondTheBudgetLeftAreRefused) {
  // 64 x 64 in three components sampled 1x1, every block coded: 192 blocks of 128 bytes.
  const TBytes jpeg = MakeHostileProgressiveJpeg({64, 64, 3, FullDcBytes(64, 64, 3), 3});
  const uint64_t arrays = JpegCoefficientBytes(GreyOrYcc(64, 64, 3, true), LayoutOf(jpeg));
  ASSERT_EQ(arrays, 192u * 128u);
  // Beside the arrays libjpeg keeps tables and row buffers, far below a MiB for this picture.
  constexpr uint64_t kWorkingRoom = 1 << 20;
  for (const bool roomLeft : {true, false}) {
    TJpegRead read;
    TMemoryBudget& budget = read.params.MemoryBudget();
    const uint64_t taken = budget.Limit() - arrays - (roomLeft ? kWorkingRoom : 0) + 1;
    ASSERT_TRUE(budget.Reserve(taken));
    RunJpegRead(read, jpeg);
    EXPECT_EQ(read.aborted, !roomLeft);
    EXPECT_EQ(read.rows, roomLeft ? 64 : 0);
    EXPECT_EQ(budget.InUse(), taken);  // the arrays' share is given back after the decode
  }
}

// A baseline YCbCr picture just above the size that is decoded from any data, whose data
// codes the given share of its blocks at two bits each (as little as coding allows), as a
// file cut short would.
TBytes BaselineCodingShare(int percent) {
  constexpr int kWidth = 4200, kHeight = 4000;
  return MakeHostileBaselineJpeg(
      kWidth, kHeight, 3,
      BaselineDataBytes(kWidth, kHeight, 3) * static_cast<size_t>(percent) / 100);
}

TEST(JpegHostile, AFileCutShortStillDecodesWhileItsDataCodesAQuarterOfItsBlocks) {
  TJpegRead cut;
  RunJpegRead(cut, BaselineCodingShare(30));
  EXPECT_FALSE(cut.aborted);
  EXPECT_EQ(cut.rows, 4000);

  TJpegRead tooShort;
  RunJpegRead(tooShort, BaselineCodingShare(20));
  EXPECT_TRUE(tooShort.aborted);
  EXPECT_TRUE(tooShort.bitmap.IsEmpty());
}

TEST(JpegHostile, HonestFilesStillDecode) {
  for (const char* name :
       {"ycc_64.jpg", "progressive_64.jpg", "gray_32.jpg", "cmyk_16.jpg", "exif_r03_72dpi.jpg"}) {
    TJpegRead read;
    RunJpegRead(read, JpegFixture(name));
    EXPECT_FALSE(read.aborted) << name;
    EXPECT_EQ(read.rows, read.bitmap.Height()) << name;
  }
}

TJpegScan Scan(std::vector<int> components, int spectralStart, int approxHigh, uint64_t bytes) {
  TJpegScan scan;
  scan.ComponentIds = std::move(components);
  scan.SpectralStart = spectralStart;
  scan.SpectralEnd = spectralStart == 0 ? 0 : 63;
  scan.ApproxHigh = approxHigh;
  scan.DataBytes = bytes;
  return scan;
}

TEST(JpegDataBound, WeighsEachRuleAtItsEdge) {
  // 8192 x 4096 grey: 524,288 blocks, above the size decoded from any data.
  constexpr uint64_t kBlocks = 524288;
  const TJpegFrame sequential = GreyOrYcc(8192, 4096, 1, false);
  const TJpegFrame progressive = GreyOrYcc(8192, 4096, 1, true);
  TJpegFrame arithmetic = progressive;
  arithmetic.Arithmetic = true;
  const TJpegFrame small = GreyOrYcc(4096, 4096, 1, true);   // 262,144 blocks
  const TJpegFrame large = GreyOrYcc(16384, 8192, 1, true);  // 2,097,152 blocks
  const TJpegFrame ycc = GreyOrYcc(8192, 4096, 3, true);
  // Sequential blocks take two bits at least; with the slack of 4 a quarter must be there.
  const uint64_t sequentialQuarter = kBlocks * 2 / 8 / kJpegTruncationSlack;
  // A DC first pass takes one bit a block.
  const uint64_t dcQuarter = kBlocks / 8 / kJpegTruncationSlack;
  const std::vector<TJpegScan> sixteenAcSweeps(16, Scan({1}, 1, 0, 1000));
  const std::vector<TJpegScan> sixtyFourSmallSweeps(63, Scan({1}, 1, 0, 100));

  struct TCase {
    const char* what;
    const TJpegFrame* frame;
    std::vector<TJpegScan> scans;
    TJpegDataVerdict verdict;
  } cases[] = {
      {"sequential, a quarter coded",
       &sequential,
       {Scan({1}, 0, 0, sequentialQuarter)},
       TJpegDataVerdict::kJustified},
      {"sequential, less",
       &sequential,
       {Scan({1}, 0, 0, sequentialQuarter - 1)},
       TJpegDataVerdict::kScanOverclaims},
      {"no scan at all", &sequential, {}, TJpegDataVerdict::kBlocksNotCoded},
      {"progressive DC, a quarter coded",
       &progressive,
       {Scan({1}, 0, 0, dcQuarter)},
       TJpegDataVerdict::kJustified},
      {"progressive DC, less",
       &progressive,
       {Scan({1}, 0, 0, dcQuarter - 1)},
       TJpegDataVerdict::kScanOverclaims},
      {"AC runs without a DC scan",
       &progressive,
       {Scan({1}, 1, 0, 1000)},
       TJpegDataVerdict::kBlocksNotCoded},
      {"an AC scan too short for its runs",
       &progressive,
       {Scan({1}, 0, 0, kBlocks / 8), Scan({1}, 1, 0, 2)},
       TJpegDataVerdict::kScanOverclaims},
      {"a DC refinement too short",
       &progressive,
       {Scan({1}, 0, 0, kBlocks / 8), Scan({1}, 0, 1, dcQuarter - 1)},
       TJpegDataVerdict::kScanOverclaims},
      {"one component never coded",
       &ycc,
       {Scan({1, 2}, 0, 0, 2 * kBlocks / 8), Scan({3}, 1, 0, 1000)},
       TJpegDataVerdict::kBlocksNotCoded},
      {"arithmetic coding: no density bound",
       &arithmetic,
       {Scan({1}, 0, 0, 1)},
       TJpegDataVerdict::kJustified},
      {"17 sweeps of a large picture", &large, {}, TJpegDataVerdict::kTooManyPasses},
      {"16 sweeps of a large picture", &large, {}, TJpegDataVerdict::kJustified},
      {"64 sweeps of a small picture", &small, {}, TJpegDataVerdict::kJustified},
      {"65 sweeps of a small picture", &small, {}, TJpegDataVerdict::kTooManyPasses},
  };
  cases[10].scans = {Scan({1}, 0, 0, 4 * kBlocks / 8)};
  cases[10].scans.insert(cases[10].scans.end(), sixteenAcSweeps.begin(), sixteenAcSweeps.end());
  cases[11].scans = cases[10].scans;
  cases[11].scans.pop_back();
  cases[12].scans = {Scan({1}, 0, 0, 1)};
  cases[12].scans.insert(cases[12].scans.end(), sixtyFourSmallSweeps.begin(),
                         sixtyFourSmallSweeps.end());
  cases[13].scans = cases[12].scans;
  cases[13].scans.push_back(Scan({1}, 1, 0, 100));
  for (const TCase& c : cases) {
    TJpegScanLayout layout;
    layout.Scans = c.scans;
    EXPECT_EQ(WeighJpegData(*c.frame, layout), c.verdict) << c.what;
  }
  TJpegScanLayout pile;
  pile.MoreScans = true;
  EXPECT_EQ(WeighJpegData(small, pile), TJpegDataVerdict::kTooManyScans);
}

}  // namespace
}  // namespace tw::test
