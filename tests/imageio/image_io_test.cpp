/*
 * Tests TImageIO and TImageView on sample files from the source tree. ParamsFromFile reads header
 * parameters and gives type 0 when content and extension disagree, while LoadFromFileAuto goes by
 * content, decodes the pixels into the view's bitmap and throws EFOpenError for a missing file.
 * Full loads end as 1-bit gray or 24-bit RGB, and IsEmpty2 reports whether a load set a picture
 * rather than judging by the bitmap alone.
 */
#include "imageio/image_io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "imageio/errors.h"
#include "imageio/image_view.h"
#include "platform/utf.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

// Sample paths are built from TW_SOURCE_DIR, so the checked-in samples are read where they lie.
fs::path Sample(const char* name) {
  return fs::path(TW_SOURCE_DIR) / "samples" / name;
}

class ImageIOTest : public ::testing::Test {
 protected:
  // Each test works in a temporary directory named after itself, removed again in TearDown.
  void SetUp() override {
    fDir = fs::temp_directory_path() /
           ("tw-imageio-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::create_directories(fDir);
  }
  void TearDown() override { fs::remove_all(fDir); }
  // Copies a sample under a new name, overwriting any earlier copy, so content and extension can
  // be made to disagree.
  std::u16string Copy(const char* sample, const std::string& as) {
    fs::copy_file(Sample(sample), fDir / as, fs::copy_options::overwrite_existing);
    return Utf8ToUtf16((fDir / as).string());
  }
  fs::path fDir;
};

// The parameters come from the header: type 3, a single 96 x 64 image and the EXIF
// interoperability index.
TEST_F(ImageIOTest, ParametersOfAJpegAreItsFullSize) {
  TImageIO io;
  const std::u16string name = Utf8ToUtf16(Sample("photo-icc-r98.jpg").string());
  io.ParamsFromFile(name);
  EXPECT_EQ(io.Params().FileType(), 3);
  EXPECT_EQ(io.Params().FileName(), name);
  EXPECT_EQ(io.Params().ImageCount(), 1);
  EXPECT_EQ(io.Params().Width(), 96);
  EXPECT_EQ(io.Params().Height(), 64);
  EXPECT_EQ(io.Params().EXIF_InteropIndex(), "R98");
}

TEST_F(ImageIOTest, ParametersOfEachSampleFormat) {
  for (const char* sample : {"rgb-lzw-predictor.tif", "scene.psd", "print-cmyk.jpg"}) {
    TImageIO io;
    io.ParamsFromFile(Utf8ToUtf16(Sample(sample).string()));
    EXPECT_NE(io.Params().FileType(), 0) << sample;
    EXPECT_EQ(io.Params().Width(), 96) << sample;
    EXPECT_EQ(io.Params().Height(), 64) << sample;
  }
}

// ParamsFromFile checks the extension and gives type 0, while the full load goes by content and
// decodes the JPEG anyway.
TEST_F(ImageIOTest, AJpegNamedTifIsRefusedForParametersButDecodedInFull) {
  const std::u16string name = Copy("photo-r03.jpg", "photo.tif");
  TImageIO io;
  io.ParamsFromFile(name);
  EXPECT_EQ(io.Params().FileType(), 0);

  TImageView view;
  view.IO().LoadFromFileAuto(name);
  EXPECT_EQ(view.IO().Params().FileType(), 3);
  EXPECT_FALSE(view.IsEmpty2());
  EXPECT_EQ(view.ImgBitmap().PixelFormat(), pf24RGB);
  EXPECT_EQ(view.ImgBitmap().Width(), 96);
}

TEST_F(ImageIOTest, UnrecognisedContentNamedJpgLoadsNothing) {
  const fs::path path = fDir / "notes.jpg";
  // Plain text gives neither road a format to find.
  std::ofstream(path) << "these are not the pixels you are looking for\n";
  TImageIO io;
  io.ParamsFromFile(Utf8ToUtf16(path.string()));
  EXPECT_EQ(io.Params().FileType(), 0);

  TImageView view;
  view.IO().LoadFromFileAuto(Utf8ToUtf16(path.string()));
  EXPECT_TRUE(view.IsEmpty2());
  EXPECT_TRUE(view.ImgBitmap().IsEmpty());
}

TEST_F(ImageIOTest, AMissingFileGivesNothingOrAnOpenError) {
  const std::u16string name = Utf8ToUtf16((fDir / "missing.jpg").string());
  TImageIO io;
  io.ParamsFromFile(name);
  EXPECT_EQ(io.Params().FileType(), 0);

  TImageView view;
  // Unlike ParamsFromFile, the full load throws; rfind from position 0 checks that the message
  // starts with the quoted path, a period and a space.
  try {
    view.IO().LoadFromFileAuto(name);
    FAIL() << "expected EFOpenError";
  } catch (const EFOpenError& e) {
    const std::string message = e.what();
    EXPECT_EQ(message.rfind("Cannot open file \"" + (fDir / "missing.jpg").string() + "\". ", 0),
              0u)
        << message;
  }
  EXPECT_TRUE(view.IsEmpty2());
}

// A gray JPEG, a planar RGB TIFF and a PSD all end as 24-bit RGB; only the bilevel TIFF stays
// 1-bit.
TEST_F(ImageIOTest, FullLoadsEndAsOneBitOrTwentyFourBit) {
  struct TCase {
    const char* sample;
    TImgPixelFormat format;
  };
  for (const TCase& c : {TCase{"gray-progressive.jpg", pf24RGB}, TCase{"bilevel-g4.tif", pf1g},
                         TCase{"rgb-deflate-planar.tif", pf24RGB}, TCase{"scene.psd", pf24RGB}}) {
    TImageView view;
    view.IO().LoadFromFileAuto(Utf8ToUtf16(Sample(c.sample).string()));
    EXPECT_FALSE(view.IsEmpty2()) << c.sample;
    EXPECT_EQ(view.ImgBitmap().PixelFormat(), c.format) << c.sample;
  }
}

TEST_F(ImageIOTest, GrayJpegDecodesToEqualChannels) {
  TImageView view;
  view.IO().LoadFromFileAuto(Utf8ToUtf16(Sample("gray-progressive.jpg").string()));
  const TImgBitmap& bitmap = view.ImgBitmap();
  ASSERT_EQ(bitmap.PixelFormat(), pf24RGB);
  // Every seventh row is sampled, and each pixel's three bytes must be equal.
  for (int y = 0; y < bitmap.Height(); y += 7) {
    const uint8_t* px = bitmap.GetScanLine(y);
    for (int x = 0; x < bitmap.Width(); ++x, px += 3) {
      ASSERT_EQ(px[0], px[1]);
      ASSERT_EQ(px[1], px[2]);
    }
  }
}

// Without arguments IsEmpty2 follows whether a load or ImageChange set a picture; allocating
// pixels alone does not count.
TEST(ImageView, EmptyMeansNothingLoadedNeverASize) {
  TImageView view;
  EXPECT_TRUE(view.IsEmpty2());
  ASSERT_TRUE(view.ImgBitmap().Allocate(1, 1, pf24RGB));
  EXPECT_TRUE(view.IsEmpty2()) << "no load set the picture";
  view.ImageChange();
  EXPECT_FALSE(view.IsEmpty2()) << "a 1 x 1 picture is a picture";
  ASSERT_TRUE(view.ImgBitmap().Allocate(1, 5, pf24RGB));
  EXPECT_FALSE(view.IsEmpty2());
  view.ImgBitmap().FreeImage(true);
  EXPECT_TRUE(view.IsEmpty2()) << "a load that gave no pixels";
  // With a size given, a zero width or height counts as empty.
  EXPECT_FALSE(view.IsEmpty2(1, 1));
  EXPECT_TRUE(view.IsEmpty2(0, 7));
  EXPECT_TRUE(view.IsEmpty2(7, 0));
}

}  // namespace
}  // namespace tw
