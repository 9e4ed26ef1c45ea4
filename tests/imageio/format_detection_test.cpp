/*
 * Tests format recognition: DetectStreamType sniffs a stream's content and returns a type number,
 * 0 for none; the registry maps extensions and type numbers to entries; and DetectFileType opens a
 * file and, when asked to verify, also needs its extension to agree with the content. Small
 * builders assemble TIFF, PSD and other signatures so boundary cases such as leading junk, missing
 * tags, wrong versions and short files can be stated byte for byte. Detection must leave the
 * stream position as it found it.
 */
#include "imageio/format_detection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/utf.h"
#include "support/tiff_builder.h"

namespace tw {
namespace {

using Bytes = std::vector<uint8_t>;

// Appends b to a copy of a and returns it, so headers and filler chain in one expression.
Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes Filler(size_t n, uint8_t value = 0x20) {
  return Bytes(n, value);
}

// The smallest header-only JPEG the content tests look at: SOI then an APP1 "Exif".
Bytes ExifJpegStart() {
  return Cat({0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x08}, Filler(40, 0));
}

// Builds a one-strip TIFF of 16 zero bytes; withLength false drops tag 257, which the case below
// expects to be refused as a TIFF without image length.
Bytes MinimalTiff(bool littleEndian, bool withLength = true) {
  test::TTiffIfd ifd;
  ifd.Long(256, 4);
  if (withLength) ifd.Long(257, 4);
  ifd.Short(258, 8).Strips({Bytes(16, 0)});
  return test::TTiffBuilder(littleEndian).Add(ifd).Build();
}

// Builds a PSD header from the given version, channel count, depth and mode, followed by 64 zero
// bytes.
Bytes PsdHeader(uint16_t version, uint16_t channels = 3, uint16_t depth = 8, uint16_t mode = 3) {
  Bytes h = {'8', 'B',
             'P', 'S',
             0,   static_cast<uint8_t>(version),
             0,   0,
             0,   0,
             0,   0,
             0,   static_cast<uint8_t>(channels),
             0,   0,
             0,   10,
             0,   0,
             0,   10,
             0,   static_cast<uint8_t>(depth),
             0,   static_cast<uint8_t>(mode)};
  return Cat(h, Filler(64, 0));
}

// Wraps a copy of the bytes in a memory stream and returns the detected type number.
int Detect(const Bytes& content) {
  TImgMemStream stream{Bytes(content)};
  return DetectStreamType(stream);
}

TEST(DetectStreamType, RecognisesTheReadFormats) {
  struct TCase {
    const char* what;
    Bytes content;
    int type;
  };
  // A JPEG start behind 149 bytes of junk is still found but not behind 150; PSD passes at version
  // 1 with 3 channels and not at version 2 or with 25 channels.
  const TCase cases[] = {
      {"JPEG with an EXIF header", ExifJpegStart(), 3},
      {"JFIF text with a zero byte", Cat({'J', 'F', 'I', 'F', 0}, Filler(20)), 3},
      {"JPEG behind 149 bytes", Cat(Filler(149), ExifJpegStart()), 3},
      {"JPEG behind 150 bytes", Cat(Filler(150), ExifJpegStart()), 0},
      {"little-endian TIFF", MinimalTiff(true), 1},
      {"big-endian TIFF", MinimalTiff(false), 1},
      {"TIFF without image length", MinimalTiff(true, false), 0},
      {"PSD version 1", PsdHeader(1), 24},
      {"PSD version 2", PsdHeader(2), 0},
      {"PSD with 25 channels", PsdHeader(1, 25), 0},
      {"PNG", Cat({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, Filler(20, 0)), 8},
      {"GIF", Cat({'G', 'I', 'F', '8', '9', 'a'}, Filler(20, 0)), 2},
      {"BMP", Cat({'B', 'M'}, Filler(40, 0)), 5},
      {"portable pixmap",
       Cat({'P', '6', '\n', '4', ' ', '4', '\n', '2', '5', '5', '\n'}, Filler(48, 0)), 12},
      {"empty", {}, 0},
      {"four bytes", {0xFF, 0xD8, 0xFF, 0xE0}, 0},
      {"text", Cat({'h', 'e', 'l', 'l', 'o'}, Filler(300, 'x')), 0},
  };
  for (const TCase& c : cases) EXPECT_EQ(Detect(c.content), c.type) << c.what;
}

// A PNM header after a 6000-byte comment line is still found, unlike the JPEG search, which stops
// after 149 bytes.
TEST(DetectStreamType, AnyMapHeaderAfterLongCommentsIsStillFound) {
  Bytes pnm = {'#', ' '};
  pnm.insert(pnm.end(), 6000, 'c');
  for (char c : std::string("\nP5\n# size\n7 3\n255\n")) pnm.push_back(static_cast<uint8_t>(c));
  pnm.insert(pnm.end(), 21, 0x80);
  EXPECT_EQ(Detect(pnm), 12);
  Bytes binary = Filler(5000, 0x80);
  for (char c : std::string("P6 5 5 255\n")) binary.push_back(static_cast<uint8_t>(c));
  EXPECT_EQ(Detect(binary), 12) << "bytes that are not tokens are skipped";
}

// Writing 0xBA into byte 8 of a big-endian TIFF must stop it being taken for TIFF.
TEST(DetectStreamType, BigEndianTiffWithBAInTheNinthByteIsNotTiff) {
  Bytes tiff = MinimalTiff(false);
  ASSERT_GT(tiff.size(), 9u);
  tiff[8] = 0xBA;
  EXPECT_NE(Detect(tiff), 1);
}

// Detection reads from the stream but must put its position back, here 10.
TEST(DetectStreamType, LeavesTheStreamWhereItWas) {
  TImgMemStream stream(Cat(Filler(10), ExifJpegStart()));
  stream.Seek(10, TSeekOrigin::soBeginning);
  EXPECT_EQ(DetectStreamType(stream), 3);
  EXPECT_EQ(stream.Position(), 10);
}

// Lookups ignore case and accept names with or without a leading dot; an empty or unknown
// extension, or type 15, gives nullptr.
TEST(FormatRegistry, FindsEntriesByExtensionAndType) {
  ASSERT_NE(FormatInfoByExtension(".JPG"), nullptr);
  EXPECT_EQ(FormatInfoByExtension(".JPG")->FileType, 3);
  EXPECT_EQ(FormatInfoByExtension("jif")->FileType, 3);
  EXPECT_EQ(FormatInfoByExtension("Tiff")->FileType, 1);
  EXPECT_EQ(FormatInfoByExtension("psd")->FileType, 24);
  EXPECT_EQ(FormatInfoByExtension("nef")->FileType, 20);
  EXPECT_EQ(FormatInfoByExtension(""), nullptr);
  EXPECT_EQ(FormatInfoByExtension("txt"), nullptr);
  ASSERT_NE(FormatInfoByType(24), nullptr);
  EXPECT_EQ(FormatInfoByType(24)->FullName, "Photoshop PSD");
  EXPECT_EQ(FormatInfoByType(15), nullptr);
}

class DetectFileTypeTest : public ::testing::Test {
 protected:
  // Each test gets its own directory, named from the random seed and the test name, so runs do not
  // share files; TearDown removes it.
  void SetUp() override {
    fDir = std::filesystem::temp_directory_path() /
           ("tw-detect-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(fDir);
  }
  void TearDown() override { std::filesystem::remove_all(fDir); }

  // Writes the bytes, replacing any earlier file of that name, and returns the path as UTF-16 for
  // the detection calls.
  std::u16string Write(const std::string& name, const Bytes& content) {
    const auto path = fDir / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(content.data()),
               static_cast<std::streamsize>(content.size()));
    return Utf8ToUtf16(path.string());
  }

  std::filesystem::path fDir;
};

// With verify set, content and extension must name the same type or the result is 0; without it
// the content decides, so PNG content named .jpg gives 8. Case is ignored, and a name with no
// extension fails verification.
TEST_F(DetectFileTypeTest, ContentAndExtensionMustAgreeWhenVerifying) {
  const Bytes png = Cat({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, Filler(20, 0));
  EXPECT_EQ(DetectFileType(Write("png.jpg", png), true), 0);
  EXPECT_EQ(DetectFileType(Write("png.jpg", png), false), 8);
  EXPECT_EQ(DetectFileType(Write("photo.tif", ExifJpegStart()), true), 0);
  EXPECT_EQ(DetectFileType(Write("photo.tif", ExifJpegStart()), false), 3);
  EXPECT_EQ(DetectFileType(Write("photo.JPG", ExifJpegStart()), true), 3);
  EXPECT_EQ(DetectFileType(Write("noext", ExifJpegStart()), true), 0);
  EXPECT_EQ(DetectFileType(Write("scan.tif", MinimalTiff(true)), true), 1);
}

// TIFF content under a raw extension such as .nef gives type 20, with or without verification.
TEST_F(DetectFileTypeTest, TiffContentWithARawExtensionIsCameraRaw) {
  EXPECT_EQ(DetectFileType(Write("camera.nef", MinimalTiff(true)), true), 20);
  EXPECT_EQ(DetectFileType(Write("camera.nef", MinimalTiff(true)), false), 20);
}

// Tag 50706 marks the file as DNG, so even under a .tif extension it is not taken for TIFF.
TEST_F(DetectFileTypeTest, DngTaggedTiffIsNotTakenForTiff) {
  test::TTiffIfd ifd;
  ifd.Long(256, 4).Long(257, 4).Add(50706, 1, {1, 4, 0, 0});
  const Bytes dng = test::TTiffBuilder(true).Add(ifd).Build();
  EXPECT_EQ(DetectFileType(Write("camera.tif", dng), true), 0);
}

// A missing file, a directory, an empty path, an empty file and a two-byte file all give 0 instead
// of failing.
TEST_F(DetectFileTypeTest, MissingFilesDirectoriesAndTinyFilesGiveNothing) {
  EXPECT_EQ(DetectFileType(Utf8ToUtf16((fDir / "missing.jpg").string()), true), 0);
  EXPECT_EQ(DetectFileType(Utf8ToUtf16(fDir.string()), false), 0);
  EXPECT_EQ(DetectFileType(u"", false), 0);
  EXPECT_EQ(DetectFileType(Write("empty.jpg", {}), false), 0);
  EXPECT_EQ(DetectFileType(Write("tiny.jpg", {0xFF, 0xD8}), false), 0);
}

// Only the last path component is searched for a dot, and the result comes back lowercased without
// the dot.
TEST(FileExtension, TakesTheTextAfterTheLastDotOfTheName) {
  EXPECT_EQ(FileExtensionOf(u"/a/b/photo.JPEG"), "jpeg");
  EXPECT_EQ(FileExtensionOf(u"/a.b/photo"), "");
  EXPECT_EQ(FileExtensionOf(u"archive.tar.tif"), "tif");
}

}  // namespace
}  // namespace tw
