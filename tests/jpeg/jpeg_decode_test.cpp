// Pixel decoding: equality with libjpeg-turbo's own decodes, colour spaces, scale, row
// limits, damaged and hostile data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "formats/jpeg/jpeg_reader.h"
#include "imageio/img_stream.h"
#include "jpeg/jpeg_test_support.h"
#include "support/jpeg_encoder.h"

namespace tw::test {
namespace {

// Compares the bitmap's rows [firstRow, lastRow) with a reference picture.
void ExpectRowsEqual(const TImgBitmap& bitmap, const TPnm& reference, int firstRow, int lastRow) {
  // The bitmap must be 24-bit RGB and exactly the reference's size before any rows are compared.
  ASSERT_EQ(bitmap.PixelFormat(), pf24RGB);
  ASSERT_EQ(bitmap.Width(), reference.width);
  ASSERT_EQ(bitmap.Height(), reference.height);
  int mismatches = 0;
  for (int y = firstRow; y < lastRow; ++y) {
    for (int x = 0; x < reference.width; ++x) {
      const size_t at = static_cast<size_t>(y * reference.width + x) * reference.channels;
      // A three-channel reference's samples are passed to TRGB in reverse order, so the comparison
      // relies on the member order of TRGB. A gray reference repeats its one sample for all three
      // members.
      const TRGB expected =
          reference.channels == 3
              ? TRGB{reference.samples[at + 2], reference.samples[at + 1], reference.samples[at]}
              : TRGB{reference.samples[at], reference.samples[at], reference.samples[at]};
      // Only the first three differing pixels are reported one by one; the count still covers
      // every pixel in the rows.
      if (!(PixelAt(bitmap, x, y) == expected) && ++mismatches <= 3)
        ADD_FAILURE() << "pixel " << x << "," << y << " differs";
    }
  }
  EXPECT_EQ(mismatches, 0);
}

bool RowsAreZero(const TImgBitmap& bitmap, int firstRow, int lastRow) {
  for (int y = firstRow; y < lastRow; ++y) {
    const uint8_t* row = bitmap.GetScanLine(y);
    // Checks Width * 3 bytes of each row, which matches pf24RGB rows only.
    for (int i = 0; i < bitmap.Width() * 3; ++i)
      if (row[i] != 0) return false;
  }
  return true;
}

// Each fixture decodes to exactly the reference pixels, and the parameters must show the coded
// colour space, the sample count, the progressive flag, 8 bits per sample, a single image and no
// warnings.
TEST(JpegDecode, PixelsEqualLibjpegTurbosDecode) {
  struct TCase {
    const char* jpeg;
    const char* reference;
    TIOJPEGColorspace colorSpace;
    int samples;
    bool progressive;
  };
  const TCase cases[] = {
      {"ycc_64.jpg", "ycc_64.ppm", ioJPEG_YCbCr, 3, false},
      {"progressive_64.jpg", "progressive_64.ppm", ioJPEG_YCbCr, 3, true},
      {"rgb_64.jpg", "rgb_64.ppm", ioJPEG_RGB, 3, false},
      {"gray_32.jpg", "gray_32.pgm", ioJPEG_GRAYLEV, 1, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.jpeg);
    const TPnm reference = PnmFixture(c.reference);
    TJpegRead read;
    RunJpegRead(read, JpegFixture(c.jpeg));
    EXPECT_FALSE(read.aborted);
    EXPECT_EQ(read.rows, reference.height);
    ExpectRowsEqual(read.bitmap, reference, 0, reference.height);
    EXPECT_EQ(read.params.Width(), reference.width);
    EXPECT_EQ(read.params.Height(), reference.height);
    EXPECT_EQ(read.params.JPEG_ColorSpace(), c.colorSpace);
    EXPECT_EQ(read.params.SamplesPerPixel(), c.samples);
    EXPECT_EQ(read.params.JPEG_Progressive(), c.progressive);
    EXPECT_EQ(read.params.BitsPerSample(), 8);
    EXPECT_EQ(read.params.ImageCount(), 1);
    EXPECT_EQ(read.params.JPEG_WarningTot(), 0);
  }
}

TEST(JpegDecode, NativeGrayKeepsOneBytePerPixel) {
  const TPnm reference = PnmFixture("gray_32.pgm");
  TJpegRead read;
  // Set on the parameters before reading, this keeps gray data as one byte per pixel (pf8g)
  // instead of expanding it to RGB. The rows are then compared byte for byte with the PGM rows.
  read.params.IsNativePixelFormat = true;
  RunJpegRead(read, JpegFixture("gray_32.jpg"));
  ASSERT_FALSE(read.aborted);
  ASSERT_EQ(read.bitmap.PixelFormat(), pf8g);
  for (int y = 0; y < reference.height; ++y)
    ASSERT_EQ(std::memcmp(read.bitmap.GetScanLine(y), &reference.samples[y * reference.width],
                          static_cast<size_t>(reference.width)),
              0)
        << "row " << y;
}

TEST(JpegDecode, HalfScale) {
  TJpegRead full;
  // At half scale the 64 x 64 fixture decodes to 32 x 32. OriginalWidth keeps 64, and
  // JPEG_Scale_Used reports the denominator 2.
  full.params.SetJPEG_Scale(ioJPEG_HALF);
  RunJpegRead(full, JpegFixture("ycc_64.jpg"));
  EXPECT_FALSE(full.aborted);
  ExpectRowsEqual(full.bitmap, PnmFixture("ycc_64_half.ppm"), 0, 32);
  EXPECT_EQ(full.params.Width(), 32);
  EXPECT_EQ(full.params.Height(), 32);
  EXPECT_EQ(full.params.OriginalWidth(), 64);
  EXPECT_EQ(full.params.JPEG_Scale_Used(), 2);

  // Reading the parameters only reports the full size and still the denominator.
  TJpegRead params;
  // With the parameters only, Width and Height stay at the full 64, yet the denominator that a
  // decode would use is still reported.
  params.params.SetJPEG_Scale(ioJPEG_HALF);
  TJpegReadOptions options;
  options.ParamsOnly = true;
  RunJpegRead(params, JpegFixture("ycc_64.jpg"), options);
  EXPECT_FALSE(params.aborted);
  EXPECT_EQ(params.rows, 0);
  EXPECT_EQ(params.params.Width(), 64);
  EXPECT_EQ(params.params.Height(), 64);
  EXPECT_EQ(params.params.JPEG_Scale_Used(), 2);
  EXPECT_TRUE(params.bitmap.IsEmpty());
}

// Automatic scaling picks the largest denominator whose result still covers the wanted size. For
// example, 16 x 16 gives 4 (64 / 4 = 16); 7 x 1 gives 8 (8 covers 7); 32 x 17 gives 2 because 64 /
// 4 = 16 is short of 17; 33 x 10 gives 1 because 32 is short of 33. A wanted size of 0 x 0, or a
// negative height, leaves the scale at 1.
TEST(JpegDecode, AutomaticScaleCoversTheWantedSize) {
  struct TCase {
    int wantedWidth, wantedHeight, denominator;
  };
  for (const TCase c : {TCase{0, 0, 1}, TCase{16, 16, 4}, TCase{8, 8, 8}, TCase{7, 1, 8},
                        TCase{32, 17, 2}, TCase{33, 10, 1}, TCase{16, -1, 1}}) {
    TJpegRead read;
    read.params.SetJPEG_Scale(ioJPEG_AUTOCALC);
    read.params.SetWidth(c.wantedWidth);
    read.params.SetHeight(c.wantedHeight);
    RunJpegRead(read, JpegFixture("ycc_64.jpg"));
    SCOPED_TRACE(std::to_string(c.wantedWidth) + "x" + std::to_string(c.wantedHeight));
    EXPECT_FALSE(read.aborted);
    EXPECT_EQ(read.params.JPEG_Scale_Used(), c.denominator);
    EXPECT_EQ(read.bitmap.Width(), 64 / c.denominator);
  }
}

TEST(JpegDecode, RowLimitStopsEarlyWithoutFailure) {
  TJpegReadOptions options;
  // With a limit of 16 the bitmap is still allocated at the full 64 rows and the read is not an
  // abort. Only rows 0 to 15 are decoded, and rows 16 to 63 stay zero.
  options.RowLimit = 16;
  TJpegRead read;
  RunJpegRead(read, JpegFixture("ycc_64.jpg"), options);
  EXPECT_FALSE(read.aborted);
  EXPECT_EQ(read.rows, 16);
  ASSERT_EQ(read.bitmap.Height(), 64);
  ExpectRowsEqual(read.bitmap, PnmFixture("ycc_64.ppm"), 0, 16);
  EXPECT_TRUE(RowsAreZero(read.bitmap, 16, 64));
}

TEST(JpegDecode, TruncatedDataFillsEveryRowWithWarnings) {
  const TBytes whole = JpegFixture("ycc_64.jpg");
  // Cut in the middle of the entropy-coded data.
  const long scan = FindMarker(whole, 0xDA);
  ASSERT_GT(scan, 0);
  // Cuts halfway between the start-of-scan marker and the end of the file, so the headers are
  // whole and only the entropy-coded data is short.
  const size_t cut = (static_cast<size_t>(scan) + whole.size()) / 2;
  const TBytes half(whole.begin(), whole.begin() + static_cast<long>(cut));
  TJpegRead read;
  RunJpegRead(read, half);
  EXPECT_FALSE(read.aborted);
  // libjpeg fills the rows the data lacks, so all 64 rows are delivered and warnings are counted
  // instead of an abort. Only row 0 is compared, since later rows may be fill.
  EXPECT_EQ(read.rows, 64);
  EXPECT_GT(read.params.JPEG_WarningTot(), 0);
  EXPECT_NE(read.params.JPEG_WarningCode(), 0);
  ExpectRowsEqual(read.bitmap, PnmFixture("ycc_64.ppm"), 0, 1);

  // The next read starts from zero warnings.
  RunJpegRead(read, whole);
  EXPECT_FALSE(read.aborted);
  EXPECT_EQ(read.params.JPEG_WarningTot(), 0);
  EXPECT_EQ(read.params.JPEG_WarningCode(), 0);
}

TEST(JpegDecode, StartBehindOtherData) {
  const TBytes jpeg = JpegFixture("ycc_64.jpg");
  // The filler 0x41 is never 0xFF. With 100 or 149 leading bytes the start is found and the
  // picture decodes whole; at 150 it lies outside the search window and the read aborts with an
  // empty bitmap.
  for (const size_t garbage : {size_t{100}, size_t{149}, size_t{150}}) {
    TBytes bytes(garbage, 0x41);
    bytes.insert(bytes.end(), jpeg.begin(), jpeg.end());
    TJpegRead read;
    RunJpegRead(read, bytes);
    SCOPED_TRACE(std::to_string(garbage) + " leading bytes");
    if (garbage < 150) {
      EXPECT_FALSE(read.aborted);
      ExpectRowsEqual(read.bitmap, PnmFixture("ycc_64.ppm"), 0, 64);
    } else {
      EXPECT_TRUE(read.aborted);
      EXPECT_EQ(read.rows, 0);
      EXPECT_TRUE(read.bitmap.IsEmpty());
    }
  }
}

TEST(JpegDecode, CmykDecodesToPlausibleColours) {
  TJpegRead read;
  RunJpegRead(read, JpegFixture("cmyk_16.jpg"));
  ASSERT_FALSE(read.aborted);
  EXPECT_EQ(read.params.JPEG_ColorSpace(), ioJPEG_CMYK);
  EXPECT_EQ(read.params.SamplesPerPixel(), 4);
  ASSERT_EQ(read.bitmap.PixelFormat(), pf24RGB);
  // The fixture's quadrants are sampled near their middles: top left white, top right cyan, bottom
  // left magenta, bottom right yellow. The limits are loose because the result depends on the
  // CMYK-to-RGB conversion.
  const TRGB white = PixelAt(read.bitmap, 3, 3);
  const TRGB cyan = PixelAt(read.bitmap, 12, 3);
  const TRGB magenta = PixelAt(read.bitmap, 3, 12);
  const TRGB yellow = PixelAt(read.bitmap, 12, 12);
  EXPECT_GT(std::min({white.r, white.g, white.b}), 200);
  EXPECT_LT(cyan.r, 100);
  EXPECT_GT(cyan.b, 150);
  EXPECT_GT(magenta.r, 150);
  EXPECT_LT(magenta.g, 100);
  EXPECT_GT(yellow.r, 200);
  EXPECT_GT(yellow.g, 180);
  EXPECT_LT(yellow.b, 100);
}

TEST(JpegDecode, CmykInversionAndNativeSamples) {
  // Inverted first, the white quadrant's 255 samples become full ink: dark.
  TJpegReadOptions invert;
  // With InvertCMYK, a stored 255 counts as full ink, so the white quadrant comes out dark, below
  // 80 in every channel.
  invert.InvertCMYK = true;
  TJpegRead inverted;
  RunJpegRead(inverted, JpegFixture("cmyk_16.jpg"), invert);
  ASSERT_FALSE(inverted.aborted);
  const TRGB dark = PixelAt(inverted.bitmap, 3, 3);
  EXPECT_LT(std::max({dark.r, dark.g, dark.b}), 80);

  // Native: the samples as stored (255 - ink).
  TJpegRead native;
  // Native CMYK keeps four bytes per pixel, so pixel (12, 3) begins 12 * 4 bytes into row 3, and
  // its first sample is the cyan channel.
  native.params.IsNativePixelFormat = true;
  RunJpegRead(native, JpegFixture("cmyk_16.jpg"));
  ASSERT_FALSE(native.aborted);
  ASSERT_EQ(native.bitmap.PixelFormat(), pfCMYK);
  const uint8_t* cyanPixel = native.bitmap.GetScanLine(3) + 12 * 4;
  EXPECT_LT(cyanPixel[0], 30);   // full cyan ink
  EXPECT_GT(cyanPixel[1], 225);  // no magenta
  EXPECT_GT(cyanPixel[3], 225);  // no black
}

TEST(JpegDecode, NoConversionDeliversSamplesAsCoded) {
  {
    // YCbCr data: the red block (250, 20, 30) stays Y, Cb, Cr.
    TJpegReadOptions options;
    // NoConversion hands over the coded components. The red block's pixel (4, 4) must read about Y
    // 90, Cb 94, Cr 242, within 6 of each.
    options.NoConversion = true;
    TJpegRead read;
    RunJpegRead(read, JpegFixture("ycc_64.jpg"), options);
    ASSERT_FALSE(read.aborted);
    const uint8_t* pixel = read.bitmap.GetScanLine(4) + 4 * 3;
    EXPECT_NEAR(pixel[0], 90, 6);
    EXPECT_NEAR(pixel[1], 94, 6);
    EXPECT_NEAR(pixel[2], 242, 6);
  }
  {
    // RGB data: r, g, b in file order (the JPEG-in-TIFF caller swaps them itself).
    TJpegReadOptions options;
    options.NoConversion = true;
    TJpegRead read;
    RunJpegRead(read, JpegFixture("rgb_64.jpg"), options);
    ASSERT_FALSE(read.aborted);
    const TPnm reference = PnmFixture("rgb_64.ppm");
    // Without conversion, the RGB fixture's rows match the PPM reference byte for byte.
    for (int y = 0; y < 64; ++y)
      ASSERT_EQ(std::memcmp(read.bitmap.GetScanLine(y), &reference.samples[y * 64 * 3], 64 * 3), 0)
          << "row " << y;
  }
}

// Splits a JPEG into a tables-only stream (quantization and Huffman tables) and the
// abbreviated image without them, as JPEG-compressed TIFF files store it.
void SplitTables(const TBytes& jpeg, TBytes& tables, TBytes& image) {
  // Both outputs start with their own FF D8 start marker.
  tables = {0xFF, 0xD8};
  image = {0xFF, 0xD8};
  size_t at = 2;
  // Walks the marker segments up to start-of-scan (DA); `at + 4` keeps the marker and its length
  // bytes inside the data. Quantization (DB) and Huffman (C4) segments go to the tables stream,
  // and every other segment goes to the image.
  while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != 0xDA) {
    const size_t end = SegmentEnd(jpeg, at);
    TBytes& target = (jpeg[at + 1] == 0xDB || jpeg[at + 1] == 0xC4) ? tables : image;
    target.insert(target.end(), jpeg.begin() + static_cast<long>(at),
                  jpeg.begin() + static_cast<long>(end));
    at = end;
  }
  // Everything from start-of-scan to the end stays in the image; the tables stream ends with FF
  // D9.
  image.insert(image.end(), jpeg.begin() + static_cast<long>(at), jpeg.end());
  tables.insert(tables.end(), {0xFF, 0xD9});
}

TEST(JpegDecode, AbbreviatedImageWithSeparateTables) {
  TBytes tables, image;
  SplitTables(JpegFixture("ycc_64.jpg"), tables, image);
  // The split must have removed every quantization table from the image, or the test would not
  // show that the separate tables are used.
  ASSERT_EQ(FindMarker(image, 0xDB), -1);

  TJpegRead read;
  // Passed as the tables stream, the split-off tables make the abbreviated image decode to the
  // full reference.
  RunJpegRead(read, image, {}, &tables);
  EXPECT_FALSE(read.aborted);
  ExpectRowsEqual(read.bitmap, PnmFixture("ycc_64.ppm"), 0, 64);

  TJpegRead withoutTables;
  RunJpegRead(withoutTables, image);
  // Without the tables the abbreviated image cannot be decoded, and the read aborts.
  EXPECT_TRUE(withoutTables.aborted);

  // A tables stream without any bytes fails at once.
  const TBytes none;
  TJpegRead emptyTables;
  // An empty tables stream aborts even a complete JPEG before any row is decoded.
  RunJpegRead(emptyTables, JpegFixture("ycc_64.jpg"), {}, &none);
  EXPECT_TRUE(emptyTables.aborted);
  EXPECT_EQ(emptyTables.rows, 0);

  // Reading the parameters only never looks at the tables.
  TJpegReadOptions paramsOnly;
  paramsOnly.ParamsOnly = true;
  TJpegRead params;
  // In parameters-only mode the same empty tables stream is not read, and the header is still
  // reported.
  RunJpegRead(params, JpegFixture("ycc_64.jpg"), paramsOnly, &none);
  EXPECT_FALSE(params.aborted);
  EXPECT_EQ(params.params.Width(), 64);
}

TEST(JpegDecode, ProgressRisesToOneHundredInSteps) {
  bool aborted = false;
  TProgressRec progress(aborted);
  std::vector<int> reported;
  // Collects every percentage reported during a plain decode of the 64-row fixture.
  progress.fOnProgress = [&](TImageIO*, int percent) { reported.push_back(percent); };
  const TBytes jpeg = JpegFixture("ycc_64.jpg");
  TImgMemStream stream = TImgMemStream::View(jpeg);
  TIOParamsVals params;
  TImgBitmap bitmap(locMemory);
  // ReadJpegStream returns the number of decoded rows, which must be all 64.
  EXPECT_EQ(ReadJpegStream(stream, nullptr, &bitmap, false, {}, progress, params), 64);
  EXPECT_FALSE(aborted);
  ASSERT_FALSE(reported.empty());
  EXPECT_EQ(reported.back(), 100);
  // The percentages must rise strictly with each report and end at 100, and the record's val must
  // end at the row count.
  for (size_t i = 1; i < reported.size(); ++i) EXPECT_GT(reported[i], reported[i - 1]);
  EXPECT_EQ(progress.val, 64);
}

TEST(JpegDecode, DamagedInputFailsCleanly) {
  const TBytes jpeg = JpegFixture("ycc_64.jpg");
  TBytes badHeader = jpeg;
  // Keeps the first 40 bytes and pads them with 60 zeros, so the tables are cut and no frame
  // header follows.
  badHeader.resize(40);
  badHeader.insert(badHeader.end(), 60, 0x00);  // tables cut, no frame header
  TBytes zeroWidth = WithFrameSize(jpeg, 0, 64);
  struct TCase {
    const char* label;
    TBytes bytes;
  };
  const TCase cases[] = {
      {"empty", {}},
      {"start marker only", {0xFF, 0xD8, 0xFF}},
      {"not a JPEG", TBytes(500, 0x37)},
      {"header cut and padded", badHeader},
      {"zero width", zeroWidth},
  };
  // Every case must abort with zero rows, whether only the parameters are read or the pixels too.
  for (const TCase& c : cases) {
    for (const bool paramsOnly : {true, false}) {
      TJpegReadOptions options;
      options.ParamsOnly = paramsOnly;
      TJpegRead read;
      RunJpegRead(read, c.bytes, options);
      SCOPED_TRACE(std::string(c.label) + (paramsOnly ? " (parameters)" : " (decode)"));
      EXPECT_TRUE(read.aborted);
      EXPECT_EQ(read.rows, 0);
    }
  }
}

TEST(JpegDecode, HugeClaimedSizeFromTinyDataIsRefused) {
  // Claims 65500 x 65500 pixels backed by the small fixture's data.
  const TBytes jpeg = WithFrameSize(JpegFixture("ycc_64.jpg"), 65500, 65500);
  TJpegReadOptions paramsOnly;
  paramsOnly.ParamsOnly = true;
  TJpegRead params;
  RunJpegRead(params, jpeg, paramsOnly);
  // The header alone is accepted and reports the claimed size; only the decode, which would need
  // the pixels, is refused, leaving an empty bitmap.
  EXPECT_FALSE(params.aborted);
  EXPECT_EQ(params.params.Width(), 65500);
  EXPECT_EQ(params.params.Height(), 65500);

  TJpegRead decode;
  RunJpegRead(decode, jpeg);
  EXPECT_TRUE(decode.aborted);
  EXPECT_EQ(decode.rows, 0);
  EXPECT_TRUE(decode.bitmap.IsEmpty());
}

TEST(JpegDecode, ModestlyOversizedHeaderStillDecodes) {
  // 512 x 512 from under a kilobyte: libjpeg fills the rows the data lacks.
  TJpegRead read;
  // Unlike the huge claim, 512 x 512 is accepted: libjpeg fills the missing rows and counts
  // warnings, and all 512 rows are delivered.
  RunJpegRead(read, WithFrameSize(JpegFixture("ycc_64.jpg"), 512, 512));
  EXPECT_FALSE(read.aborted);
  EXPECT_EQ(read.rows, 512);
  EXPECT_GT(read.params.JPEG_WarningTot(), 0);
}

// A stream that delivers at most 100 bytes per read and fails (an I/O error) once
// `failAfter` bytes were delivered.
class TFailingStream final : public TImgStream {
 public:
  // Keeps a reference to `bytes`, which must outlive the stream.
  TFailingStream(const TBytes& bytes, int64_t failAfter) : fBytes(bytes), fFailAfter(failAfter) {}
  int64_t Read(void* buffer, int64_t count) override {
    // Throws once `fFailAfter` bytes have been delivered, so with `failAfter` 0 the very first
    // read fails.
    if (fPosition >= fFailAfter) throw std::runtime_error("read error");
    // Never more than 100 bytes per call; with `failAfter` 200, two full reads succeed and the
    // third throws.
    const int64_t n =
        std::min<int64_t>({count, 100, static_cast<int64_t>(fBytes.size()) - fPosition});
    if (n <= 0) return 0;
    std::memcpy(buffer, fBytes.data() + fPosition, static_cast<size_t>(n));
    fPosition += n;
    return n;
  }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    const int64_t base = origin == TSeekOrigin::soBeginning ? 0
                         : origin == TSeekOrigin::soCurrent ? fPosition
                                                            : static_cast<int64_t>(fBytes.size());
    // Seeking past either end is clamped to [0, size] rather than failing.
    fPosition = std::clamp<int64_t>(base + offset, 0, static_cast<int64_t>(fBytes.size()));
    return fPosition;
  }
  int64_t Size() override { return static_cast<int64_t>(fBytes.size()); }

 private:
  const TBytes& fBytes;
  int64_t fFailAfter;
  int64_t fPosition = 0;
};

TEST(JpegDecode, StreamErrorsAbortWithoutEscaping) {
  const TBytes jpeg = JpegFixture("ycc_64.jpg");
  struct TCase {
    int64_t failAfter;
    bool embeddedProfile;  // off: the failure meets libjpeg's data source
  };
  // Failures at several points, with and without reading the embedded profile; with the profile
  // off the error first meets libjpeg's data source.
  for (const TCase c : {TCase{0, true}, TCase{200, true}, TCase{100, false}, TCase{600, false}}) {
    const int64_t failAfter = c.failAfter;
    TJpegReadOptions options;
    options.EmbeddedProfile = c.embeddedProfile;
    bool aborted = false;
    TProgressRec progress(aborted);
    TFailingStream stream(jpeg, failAfter);
    TIOParamsVals params;
    TImgBitmap bitmap(locMemory);
    int rows = -1;
    // The stream's exception must be caught inside ReadJpegStream and turned into an abort, with
    // fewer than the 64 rows decoded.
    EXPECT_NO_THROW(rows =
                        ReadJpegStream(stream, nullptr, &bitmap, false, options, progress, params));
    EXPECT_TRUE(aborted) << "failing after " << failAfter;
    EXPECT_LT(rows, 64);
  }
}

TEST(JpegDecode, NoBitmapDecodesNothing) {
  bool aborted = false;
  TProgressRec progress(aborted);
  const TBytes jpeg = JpegFixture("ycc_64.jpg");
  TImgMemStream stream = TImgMemStream::View(jpeg);
  TIOParamsVals params;
  // Without a bitmap no rows are decoded and the result is 0, yet the parameters are still read
  // from the header.
  EXPECT_EQ(ReadJpegStream(stream, nullptr, nullptr, false, {}, progress, params), 0);
  EXPECT_EQ(params.Width(), 64);
}

}  // namespace
}  // namespace tw::test

namespace tw::test {
namespace {

TEST(JpegDecodeColourSpaces, YcckDecodesThroughTheCmykConversion) {
  // Quadrants white, cyan, magenta, yellow as Adobe-style samples (255 - ink).
  TBytes samples;
  // Quadrant 0 is top left, 1 top right, 2 bottom left, 3 bottom right. A sample of 0 means full
  // ink of that channel, and the fourth sample, 255, means no black, giving white, cyan, magenta
  // and yellow as in the CMYK fixture.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const int quadrant = (y / 8) * 2 + x / 8;
      samples.insert(samples.end(), {static_cast<uint8_t>(quadrant == 1 ? 0 : 255),
                                     static_cast<uint8_t>(quadrant == 2 ? 0 : 255),
                                     static_cast<uint8_t>(quadrant == 3 ? 0 : 255), 255});
    }
  // Encodes the CMYK samples stored as YCCK, so the decoder has to convert back before applying
  // its CMYK conversion.
  const TBytes ycck = EncodeJpeg(16, 16, 4, JCS_CMYK, JCS_YCCK, samples);
  TJpegRead read;
  RunJpegRead(read, ycck);
  ASSERT_FALSE(read.aborted);
  EXPECT_EQ(read.params.JPEG_ColorSpace(), ioJPEG_YCbCrK);
  EXPECT_EQ(read.params.SamplesPerPixel(), 4);

  TJpegRead cmyk;
  RunJpegRead(cmyk, JpegFixture("cmyk_16.jpg"));
  ASSERT_FALSE(cmyk.aborted);
  // The YCCK decode must match the plain CMYK fixture within 12 per channel at each quadrant's
  // sample point.
  for (const auto& [x, y] :
       {std::pair{3, 3}, std::pair{12, 3}, std::pair{3, 12}, std::pair{12, 12}}) {
    const TRGB a = PixelAt(read.bitmap, x, y), b = PixelAt(cmyk.bitmap, x, y);
    EXPECT_NEAR(a.r, b.r, 12) << x << "," << y;
    EXPECT_NEAR(a.g, b.g, 12) << x << "," << y;
    EXPECT_NEAR(a.b, b.b, 12) << x << "," << y;
  }
}

TEST(JpegDecodeColourSpaces, UnknownColourSpaceAllocatesButWritesNothing) {
  const TBytes samples(8 * 8 * 2, 200);
  // Two components with an unknown colour space: the reader has no conversion for them.
  const TBytes twoComponents = EncodeJpeg(8, 8, 2, JCS_UNKNOWN, JCS_UNKNOWN, samples);
  TJpegRead read;
  // A value set beforehand shows that SamplesPerPixel is not overwritten for an unknown colour
  // space.
  read.params.SetSamplesPerPixel(7);  // left alone for an unknown colour space
  RunJpegRead(read, twoComponents);
  EXPECT_FALSE(read.aborted);
  // The rows are counted and a 24-bit RGB bitmap is allocated, but every byte stays zero.
  EXPECT_EQ(read.rows, 8);
  EXPECT_EQ(read.params.SamplesPerPixel(), 7);
  ASSERT_EQ(read.bitmap.PixelFormat(), pf24RGB);
  EXPECT_TRUE(RowsAreZero(read.bitmap, 0, 8));
}

}  // namespace
}  // namespace tw::test
