// The scan walk that weighs a JPEG's data before decoding: where each scan's coded data
// ends, what it counts, and where the walk stops.
#include "formats/jpeg/jpeg_scan_layout.h"

#include <gtest/gtest.h>

#include "formats/jpeg/jpeg_scan_count.h"
#include "imageio/img_stream.h"
#include "jpeg/jpeg_test_support.h"

namespace tw::test {
namespace {

const TBytes kSoi = {0xFF, 0xD8};
const TBytes kEoi = {0xFF, 0xD9};

// A scan header over the given component ids, with spectral selection and approximation.
TBytes ScanHeader(const TBytes& ids, uint8_t ss, uint8_t se, uint8_t approx) {
  TBytes payload = {static_cast<uint8_t>(ids.size())};
  for (const uint8_t id : ids) {
    payload.push_back(id);
    payload.push_back(0x00);
  }
  for (const uint8_t byte : {ss, se, approx}) payload.push_back(byte);
  return Segment(0xDA, payload);
}

TBytes Join(const std::vector<TBytes>& parts) {
  TBytes out;
  for (const TBytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

TJpegScanLayout Walk(const TBytes& jpeg, size_t maxScans = 10) {
  TImgMemStream stream = TImgMemStream::View(jpeg);
  return ReadJpegScanLayout(stream, maxScans);
}

TEST(JpegScanLayout, DataRunsToTheNextMarkerThatIsNotARestart) {
  // Stuffed 0xFF 0x00, fill bytes and restart markers stay inside the scan.
  const TBytes data = {0x12, 0x34, 0xFF, 0x00, 0x56, 0xFF, 0xD0, 0x78, 0xFF, 0xFF, 0xD1, 0x9A};
  const TJpegScanLayout layout = Walk(Join({kSoi, ScanHeader({1, 2, 3}, 0, 0, 0x01), data, kEoi}));
  ASSERT_EQ(layout.Scans.size(), 1u);
  const TJpegScan& scan = layout.Scans[0];
  EXPECT_EQ(scan.DataBytes, data.size());
  EXPECT_EQ(scan.ComponentIds, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(scan.SpectralStart, 0);
  EXPECT_EQ(scan.SpectralEnd, 0);
  EXPECT_EQ(scan.ApproxHigh, 0);
  EXPECT_EQ(scan.ApproxLow, 1);
  EXPECT_FALSE(layout.MoreScans);
}

TEST(JpegScanLayout, SegmentsBetweenScansArePassedOverAndTheLastScanEndsWithTheData) {
  // A table segment whose payload holds an SOS code does not start a scan.
  const TBytes tables = Segment(0xC4, {0x00, 0xFF, 0xDA, 0x00, 0x03});
  const TJpegScanLayout layout =
      Walk(Join({kSoi, ScanHeader({1}, 1, 5, 0x20), TBytes(7, 0x11), tables,
                 ScanHeader({2}, 6, 63, 0x10), TBytes(5, 0x22)}));
  ASSERT_EQ(layout.Scans.size(), 2u);
  EXPECT_EQ(layout.Scans[0].DataBytes, 7u);
  EXPECT_EQ(layout.Scans[0].ApproxHigh, 2);
  EXPECT_EQ(layout.Scans[1].DataBytes, 5u);  // cut short: up to the end of the data
  EXPECT_EQ(layout.Scans[1].SpectralStart, 6);
  EXPECT_EQ(layout.Scans[1].SpectralEnd, 63);
}

TEST(JpegScanLayout, StopsAtTheMostScansAskedFor) {
  std::vector<TBytes> parts = {kSoi};
  for (int i = 0; i < 3; ++i) {
    parts.push_back(ScanHeader({1}, 1, 63, 0));
    parts.push_back({0x00});
  }
  parts.push_back(kEoi);
  const TBytes jpeg = Join(parts);
  EXPECT_FALSE(Walk(jpeg, 3).MoreScans);
  const TJpegScanLayout capped = Walk(jpeg, 2);
  EXPECT_EQ(capped.Scans.size(), 2u);
  EXPECT_TRUE(capped.MoreScans);
}

TEST(JpegScanLayout, AScanHeaderThatCannotBeReadEndsTheWalk) {
  const TBytes tooShort = Segment(0xDA, {0x02, 0x01, 0x00, 0x00, 0x3F});  // two ids promised
  const TBytes noComponents = Segment(0xDA, {0x00, 0x00, 0x3F, 0x00});
  for (const TBytes& header : {tooShort, noComponents}) {
    const TJpegScanLayout layout = Walk(Join({kSoi, header, TBytes(4, 0x11), kEoi}));
    EXPECT_TRUE(layout.Scans.empty());
  }
  EXPECT_TRUE(Walk(Join({ScanHeader({1}, 0, 63, 0), kEoi})).Scans.empty());  // no SOI
}

TEST(JpegScanLayout, AgreesWithTheScanCountAndLeavesTheStreamWhereItWas) {
  const TBytes jpeg = JpegFixture("progressive_64.jpg");
  TImgMemStream stream = TImgMemStream::View(jpeg);
  const TJpegScanLayout layout = ReadJpegScanLayout(stream, 500);
  EXPECT_EQ(stream.Position(), 0);
  EXPECT_EQ(static_cast<int>(layout.Scans.size()), CountProgressiveScans(stream));
  uint64_t data = 0;
  for (const TJpegScan& scan : layout.Scans) {
    EXPECT_GT(scan.DataBytes, 0u);
    data += scan.DataBytes;
  }
  EXPECT_LT(data, jpeg.size());
}

}  // namespace
}  // namespace tw::test
