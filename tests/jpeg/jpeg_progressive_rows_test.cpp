// Progressive pictures bound for a row sink are put out while libjpeg reads their last scan:
// the rows must be those of an ordinary decode into the bitmap, for any scan script, cut,
// damage or wrong scan count.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "formats/jpeg/jpeg_reader.h"
#include "formats/jpeg/jpeg_scan_count.h"
#include "imageio/buffered_read_stream.h"
#include "imageio/img_stream.h"
#include "imageio/row_sink.h"
#include "jpeg/jpeg_test_support.h"
#include "support/jpeg_encoder.h"

namespace tw::test {
namespace {

// Records every committed row. It accepts one Begin, and only for pf24RGB, so a reader that starts
// twice without Abandon, or offers another format, makes Begin fail.
class TRecordingSink final : public TRowSink {
 public:
  bool Begin(int width, int height, TImgPixelFormat format) override {
    if (fBegun || format != pf24RGB) return false;
    fBegun = true;
    fWidth = width;
    fHeight = height;
    return true;
  }
  // Hands out a fresh zeroed buffer of width * 3 bytes on each call (720 bytes for a 240-pixel
  // row); a row the reader fills but never commits leaves no trace.
  uint8_t* NextRow() override {
    fNext.assign(static_cast<size_t>(fWidth) * 3, 0);
    return fNext.data();
  }
  void CommitRow() override { fRows.push_back(fNext); }
  // Dropping the rows and clearing fBegun lets a reader that caught a wrong scan count begin again
  // and put every row out a second time; fAbandoned counts such restarts.
  void Abandon() override {
    fBegun = false;
    fRows.clear();
    ++fAbandoned;
  }

  bool fBegun = false;
  int fWidth = 0, fHeight = 0;
  int fAbandoned = 0;
  std::vector<std::vector<uint8_t>> fRows;

 private:
  std::vector<uint8_t> fNext;
};

// A stream that cannot lend its bytes: readers must copy them.
class TCopyingStream final : public TImgStream {
 public:
  explicit TCopyingStream(const TBytes& bytes) : fInner(TImgMemStream::View(bytes)) {}
  int64_t Read(void* buffer, int64_t count) override { return fInner.Read(buffer, count); }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override { return fInner.Seek(offset, origin); }
  int64_t Size() override { return fInner.Size(); }

 private:
  TImgMemStream fInner;
};

// What one decode gives, compared field by field: the row count, the abort flag and the pf24RGB
// bytes of each row.
struct TOutcome {
  int rows = 0;
  bool aborted = false;
  std::vector<std::vector<uint8_t>> pixels;
};

// Reference decode: RunJpegRead with default options and no row sink, then copies width * 3 bytes
// of each of the first read.rows scan lines, so a cut file is compared only as far as it was
// decoded.
TOutcome ThroughBitmap(const TBytes& bytes) {
  TJpegRead read;
  RunJpegRead(read, bytes);
  TOutcome outcome{read.rows, read.aborted, {}};
  for (int y = 0; y < read.rows; ++y) {
    const uint8_t* row = read.bitmap.GetScanLine(y);
    outcome.pixels.emplace_back(row, row + static_cast<size_t>(read.bitmap.Width()) * 3);
  }
  return outcome;
}

// Through a sink, from a stream that lends its bytes or from a small buffered one.
TOutcome ThroughSink(const TBytes& bytes, bool buffered, int assumedScans, int* abandoned) {
  TRecordingSink sink;
  TJpegReadOptions options;
  options.RowSink = &sink;
  // The scan count the reader is told to assume; ExpectSameRows passes -1 unless a test checks a
  // wrong count.
  options.ProgressiveScans = assumedScans;
  TIOParamsVals params;
  TImgBitmap bitmap(locMemory);
  bool aborted = false;
  TProgressRec progress(aborted);
  TImgMemStream memory = TImgMemStream::View(bytes);
  // The buffered stream reads ahead from the moment it is made.
  std::optional<TImgBufferedReadStream> small;
  // The 4096-byte buffer is far smaller than the pictures, so the reader must refill it while the
  // last scan is decoded.
  if (buffered) small.emplace(memory, false, 4096);
  TImgStream& input = small ? static_cast<TImgStream&>(*small) : memory;
  const int rows = ReadJpegStream(input, nullptr, &bitmap, false, options, progress, params);
  // ExpectSameRows calls this twice with the same pointer, so the value that is left is that of
  // the buffered pass.
  if (abandoned) *abandoned = sink.fAbandoned;
  // Either the sink was begun, or no row was read at all.
  EXPECT_TRUE(sink.fBegun || rows == 0);
  return TOutcome{rows, aborted, sink.fRows};
}

// Decodes once into the bitmap, then twice through the sink: first from the lending memory stream,
// then from the buffered one. A failed ASSERT returns from this helper only, and the test goes on
// with its next case.
void ExpectSameRows(const TBytes& bytes, const std::string& what, int assumedScans = -1,
                    int* abandoned = nullptr) {
  const TOutcome expected = ThroughBitmap(bytes);
  for (const bool buffered : {false, true}) {
    const TOutcome got = ThroughSink(bytes, buffered, assumedScans, abandoned);
    ASSERT_EQ(got.rows, expected.rows) << what << (buffered ? " buffered" : "");
    ASSERT_EQ(got.aborted, expected.aborted) << what << (buffered ? " buffered" : "");
    for (int y = 0; y < got.rows; ++y)
      ASSERT_EQ(got.pixels[static_cast<size_t>(y)], expected.pixels[static_cast<size_t>(y)])
          << what << " row " << y;
  }
}

// Deterministic per seed: a gradient that differs per component, plus 0 to 23 of noise. At x = 3,
// y = 0, c = 0 the gradient part is (3 + 0) / 3 = 1.
std::vector<uint8_t> PhotoLikeSamples(int width, int height, int components, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> samples(static_cast<size_t>(width * height * components));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < components; ++c)
        samples[static_cast<size_t>((y * width + x) * components + c)] =
            static_cast<uint8_t>((x * (c + 1) + y * (3 - c) * 2) / 3 + rng() % 24);
  return samples;
}

// Starts from a zeroed jpeg_scan_info; Ss and Se give the spectral band, Ah and Al the successive
// approximation bits.
jpeg_scan_info Scan(std::vector<int> components, int ss, int se, int ah, int al) {
  jpeg_scan_info scan{};
  scan.comps_in_scan = static_cast<int>(components.size());
  for (size_t i = 0; i < components.size(); ++i) scan.component_index[i] = components[i];
  scan.Ss = ss;
  scan.Se = se;
  scan.Ah = ah;
  scan.Al = al;
  return scan;
}

// Scan scripts: libjpeg's own, one that ends with a DC refinement, one whose last scan is a
// chroma band, and the shortest progressive one.
std::vector<std::vector<jpeg_scan_info>> ColourScripts() {
  // The empty script leaves the encoder's default progression, which the test below counts as 10
  // scans.
  return {
      {},
      {Scan({0, 1, 2}, 0, 0, 0, 1), Scan({0}, 1, 63, 0, 0), Scan({1}, 1, 63, 0, 0),
       Scan({2}, 1, 63, 0, 0), Scan({0, 1, 2}, 0, 0, 1, 0)},
      {Scan({0, 1, 2}, 0, 0, 0, 0), Scan({0}, 1, 63, 0, 0), Scan({1}, 1, 63, 0, 0),
       Scan({2}, 1, 5, 0, 0), Scan({2}, 6, 63, 0, 0)},
      {Scan({0, 1, 2}, 0, 0, 0, 0), Scan({0}, 1, 63, 0, 0), Scan({1}, 1, 63, 0, 0),
       Scan({2}, 1, 63, 0, 0)},
  };
}

TEST(JpegProgressiveRows, RowsEqualAnOrdinaryDecodeForEveryScanScript) {
  const auto colour = PhotoLikeSamples(240, 180, 3, 1);
  const auto scripts = ColourScripts();
  for (size_t i = 0; i < scripts.size(); ++i) {
    const TBytes jpeg = EncodeProgressiveJpeg(240, 180, 3, JCS_RGB, colour, scripts[i]);
    ASSERT_GT(jpeg.size(), 16384u);  // more than a copying reader's buffer holds
    // An empty script means the default, which has 10 scans; otherwise the scan count equals the
    // script's length.
    const int scans = scripts[i].empty() ? 10 : static_cast<int>(scripts[i].size());
    TImgMemStream lending = TImgMemStream::View(jpeg);
    EXPECT_EQ(CountProgressiveScans(lending), scans);
    // Counting must rewind, so that a decode can start from the first byte after it.
    EXPECT_EQ(lending.Position(), 0);
    TCopyingStream copying(jpeg);
    EXPECT_EQ(CountProgressiveScans(copying), scans);
    EXPECT_EQ(copying.Position(), 0);
    ExpectSameRows(jpeg, "script " + std::to_string(i));
  }
  const auto grey = PhotoLikeSamples(40, 90, 1, 2);
  ExpectSameRows(EncodeProgressiveJpeg(40, 90, 1, JCS_GRAYSCALE, grey), "grey");
  ExpectSameRows(JpegFixture("progressive_64.jpg"), "fixture");
}

TEST(JpegProgressiveRows, BaselineFilesAreNotCounted) {
  const TBytes baseline = EncodeJpeg(16, 16, 3, JCS_RGB, JCS_YCbCr, PhotoLikeSamples(16, 16, 3, 3));
  TImgMemStream stream = TImgMemStream::View(baseline);
  EXPECT_EQ(CountProgressiveScans(stream), 0);
  const TBytes notJpeg(100, 0xFF);
  TImgMemStream other = TImgMemStream::View(notJpeg);
  EXPECT_EQ(CountProgressiveScans(other), 0);
}

// The step is size / 37 + 1, so there are about 37 cuts; for a 3700-byte file they fall at 20,
// 121, 222 and so on.
TEST(JpegProgressiveRows, CutAndDamagedFilesGiveTheRowsOfAnOrdinaryDecode) {
  const TBytes jpeg = EncodeProgressiveJpeg(64, 48, 3, JCS_RGB, PhotoLikeSamples(64, 48, 3, 4));
  // Cuts in every scan, the last one included.
  for (size_t cut = 20; cut < jpeg.size(); cut += jpeg.size() / 37 + 1)
    ExpectSameRows(TBytes(jpeg.begin(), jpeg.begin() + static_cast<long>(cut)),
                   "cut at " + std::to_string(cut));
  // Bytes flipped anywhere after the header, and garbage after the end.
  std::mt19937 rng(5);
  // Forty copies, each with three random bytes at offset 300 or later, so the header stays whole;
  // seed 5 makes every run damage the same bytes.
  for (int i = 0; i < 40; ++i) {
    TBytes damaged = jpeg;
    for (int k = 0; k < 3; ++k)
      damaged[300 + rng() % (damaged.size() - 300)] = static_cast<uint8_t>(rng());
    ExpectSameRows(damaged, "damage " + std::to_string(i));
  }
  TBytes trailing = jpeg;
  const TBytes second = EncodeProgressiveJpeg(8, 8, 3, JCS_RGB, PhotoLikeSamples(8, 8, 3, 6));
  trailing.insert(trailing.end(), second.begin(), second.end());
  ExpectSameRows(trailing, "a second picture after the end");
  // A thumbnail in an APP1 segment holds markers of its own that must not count.
  const TBytes withThumbnail = InsertAfterSoi(jpeg, {Segment(0xE1, second)});
  TImgMemStream stream = TImgMemStream::View(withThumbnail);
  EXPECT_EQ(CountProgressiveScans(stream), 10);
  ExpectSameRows(withThumbnail, "thumbnail");
}

TEST(JpegProgressiveRows, AWrongScanCountIsCaughtAndTheRowsPutOutAgain) {
  const TBytes jpeg = EncodeProgressiveJpeg(64, 48, 3, JCS_RGB, PhotoLikeSamples(64, 48, 3, 7));
  // Below the true 10 scans, the reader must abandon its rows exactly once and still match; at or
  // above 10, it must never abandon.
  for (const int assumed : {2, 5, 9, 10, 11, 400}) {
    int abandoned = 0;
    ExpectSameRows(jpeg, "assumed " + std::to_string(assumed), assumed, &abandoned);
    EXPECT_EQ(abandoned, assumed < 10 ? 1 : 0) << assumed;
  }
}

}  // namespace
}  // namespace tw::test
