// Damaged files of every kind end in a defined result: never a crash, an exception or rows
// beyond the bitmap. Run under the sanitizers to catch reads outside the data.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "jpeg/jpeg_test_support.h"

namespace tw::test {
namespace {

TBytes Corrupt(TBytes bytes, std::mt19937& random) {
  std::uniform_int_distribution<size_t> position(0, bytes.size() - 1);
  std::uniform_int_distribution<int> value(0, 255);
  const int changes = 1 + static_cast<int>(random() % 4);
  for (int i = 0; i < changes; ++i) bytes[position(random)] = static_cast<uint8_t>(value(random));
  if (random() % 4 == 0) bytes.resize(position(random));  // and sometimes cut short
  return bytes;
}

TEST(JpegCorruption, DamagedFilesEndCleanly) {
  std::mt19937 random(20261212);
  for (const char* name : {"ycc_64.jpg", "progressive_64.jpg", "gray_32.jpg", "rgb_64.jpg",
                           "cmyk_16.jpg", "exif_r03_72dpi.jpg"}) {
    const TBytes original = JpegFixture(name);
    for (int round = 0; round < 60; ++round) {
      const TBytes damaged = Corrupt(original, random);
      for (const bool paramsOnly : {true, false}) {
        TJpegReadOptions options;
        options.ParamsOnly = paramsOnly;
        TJpegRead read;
        EXPECT_NO_THROW(RunJpegRead(read, damaged, options));
        EXPECT_LE(read.rows, read.bitmap.Height()) << name << " round " << round;
        if (paramsOnly) {
          EXPECT_EQ(read.rows, 0);
        }
      }
    }
  }
}

}  // namespace
}  // namespace tw::test
