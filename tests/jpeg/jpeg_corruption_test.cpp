// Damaged files of every kind end in a defined result: never a crash, an exception or rows
// beyond the bitmap. Run under the sanitizers to catch reads outside the data.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "jpeg/jpeg_test_support.h"

namespace tw::test {
namespace {

// Overwrites 1 to 4 randomly chosen bytes, possibly the same byte twice, and one time in four cuts
// the data to a random length from 0 to size - 1. The fixtures must not be empty, since the
// position range is built from size - 1.
TBytes Corrupt(TBytes bytes, std::mt19937& random) {
  std::uniform_int_distribution<size_t> position(0, bytes.size() - 1);
  std::uniform_int_distribution<int> value(0, 255);
  const int changes = 1 + static_cast<int>(random() % 4);
  for (int i = 0; i < changes; ++i) bytes[position(random)] = static_cast<uint8_t>(value(random));
  if (random() % 4 == 0) bytes.resize(position(random));  // and sometimes cut short
  return bytes;
}

TEST(JpegCorruption, DamagedFilesEndCleanly) {
  // A fixed seed makes the damaged files the same on every run, so a failing round can be
  // reproduced from its name and round number.
  std::mt19937 random(20261212);
  for (const char* name : {"ycc_64.jpg", "progressive_64.jpg", "gray_32.jpg", "rgb_64.jpg",
                           "cmyk_16.jpg", "exif_r03_72dpi.jpg"}) {
    const TBytes original = JpegFixture(name);
    for (int round = 0; round < 60; ++round) {
      const TBytes damaged = Corrupt(original, random);
      // Each damaged file is read twice: once for the header parameters only and once for a full
      // decode.
      for (const bool paramsOnly : {true, false}) {
        TJpegReadOptions options;
        options.ParamsOnly = paramsOnly;
        TJpegRead read;
        EXPECT_NO_THROW(RunJpegRead(read, damaged, options));
        // However the data is damaged, the reader never reports more rows than the bitmap holds.
        EXPECT_LE(read.rows, read.bitmap.Height()) << name << " round " << round;
        EXPECT_EQ(read.aborted, read.failure.Failed())
            << name << " round " << round << ": every refusal names its reason";
        if (paramsOnly) {
          // Reading only the parameters never decodes a row, even when the damage would let it.
          EXPECT_EQ(read.rows, 0);
        }
      }
    }
  }
}

TEST(JpegCorruption, EachDamageNamesTheCheckThatRefusedIt) {
  const TBytes good = JpegFixture("ycc_64.jpg");
  TBytes noStart = good;
  // Zeroing the second byte destroys the FF D8 start marker.
  noStart[1] = 0x00;
  TBytes cutInHeader = good;
  // Cuts the data 6 bytes after the first frame header's marker, inside that header, so libjpeg
  // itself runs out of data.
  cutInHeader.resize(static_cast<size_t>(FindMarker(good, 0xC0)) + 6);
  struct TCase {
    const char* what;
    TBytes bytes;
    const char* failure;
  };
  const TCase cases[] = {
      {"no start of image", noStart, "not a picture: JPEG: no start of image marker"},
      {"frame too large for the file", WithFrameSize(good, 60000, 60000),
       "too large for its data: JPEG: the file is too small for the picture's size"},
  };
  for (const TCase& c : cases) {
    TJpegRead read;
    RunJpegRead(read, c.bytes);
    EXPECT_TRUE(read.aborted) << c.what;
    EXPECT_EQ(read.failure.Text(), c.failure) << c.what;
  }
  // Cut inside the frame header: libjpeg's own message names it.
  TJpegRead cut;
  RunJpegRead(cut, cutInHeader);
  EXPECT_TRUE(cut.aborted);
  // This failure is classed as damaged data, and its detail carries libjpeg's message, which
  // mentions JPEG.
  EXPECT_EQ(cut.failure.Reason(), TFailure::fDamaged) << cut.failure.Text();
  EXPECT_NE(cut.failure.Detail().find("JPEG"), std::string::npos) << cut.failure.Text();
}

}  // namespace
}  // namespace tw::test
