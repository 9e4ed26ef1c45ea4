#include "colour/dominant_color.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "colour/image_proc.h"

namespace tw {
namespace {

TRGB Rgb(int r, int g, int b) {
  return TRGB{static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r)};
}

// A 24-bit bitmap whose rows, top first, hold the given colours.
std::unique_ptr<TImgBitmap> Bitmap24(int width, const std::vector<TRGB>& pixels) {
  auto bitmap = std::make_unique<TImgBitmap>(locMemory);
  const int height = static_cast<int>(pixels.size()) / width;
  EXPECT_TRUE(bitmap->Allocate(width, height, pf24RGB));
  for (int y = 0; y < height; ++y) {
    uint8_t* row = bitmap->GetScanLine(y);
    for (int x = 0; x < width; ++x) {
      const TRGB& c = pixels[static_cast<size_t>(y * width + x)];
      row[3 * x] = c.b;
      row[3 * x + 1] = c.g;
      row[3 * x + 2] = c.r;
    }
  }
  return bitmap;
}

// A 1-bit bitmap from row bytes as stored (padding bits included).
std::unique_ptr<TImgBitmap> Bitmap1(int width, const std::vector<std::vector<uint8_t>>& rows) {
  auto bitmap = std::make_unique<TImgBitmap>(locMemory);
  EXPECT_TRUE(bitmap->Allocate(width, static_cast<int>(rows.size()), pf1g));
  for (size_t y = 0; y < rows.size(); ++y)
    std::memcpy(bitmap->GetScanLine(static_cast<int>(y)), rows[y].data(), rows[y].size());
  return bitmap;
}

struct TDominant {
  double percent;
  TRGB color;
};

TDominant Dominant(TImgBitmap* bitmap, TRGB start = Rgb(1, 2, 3)) {
  TImageProc proc(bitmap);
  TRGB color = start;
  const double percent = proc.GetDominantColor(color);
  return {percent, color};
}

TEST(GetDominantColor, CountsTrueColourPictures) {
  struct TCase {
    const char* what;
    int width;
    std::vector<TRGB> pixels;
    TRGB color;
    double percent;
  };
  const TRGB x = Rgb(1, 0, 0), y = Rgb(2, 0, 0);  // both in bucket 0, x met first
  const TCase cases[] = {
      {"one colour",
       2,
       {Rgb(9, 8, 7), Rgb(9, 8, 7), Rgb(9, 8, 7), Rgb(9, 8, 7)},
       Rgb(9, 8, 7),
       100},
      {"smaller bucket wins a tie", 2, {Rgb(0, 0, 10), Rgb(0, 0, 5)}, Rgb(0, 0, 5), 50},
      {"first met wins within a bucket", 2, {Rgb(1, 0, 0), Rgb(0, 32, 0)}, Rgb(1, 0, 0), 50},
      {"a later colour of the same bucket with more pixels",
       7,
       {x, y, x, y, x, y, y},
       y,
       4.0 / 7 * 100},
      {"a quarter", 4, {Rgb(5, 5, 5), Rgb(0, 0, 1), Rgb(0, 0, 2), Rgb(0, 0, 3)}, Rgb(0, 0, 1), 25},
      {"one column", 1, {Rgb(0, 0, 9), Rgb(0, 0, 9), Rgb(0, 0, 4)}, Rgb(0, 0, 9), 2.0 / 3 * 100},
  };
  for (const TCase& c : cases) {
    auto bitmap = Bitmap24(c.width, c.pixels);
    const TDominant d = Dominant(bitmap.get());
    EXPECT_EQ(d.color, c.color) << c.what;
    EXPECT_DOUBLE_EQ(d.percent, c.percent) << c.what;
  }
}

TEST(GetDominantColor, CountsBilevelPicturesWithoutPaddingBits) {
  struct TCase {
    const char* what;
    int width;
    std::vector<std::vector<uint8_t>> rows;
    TRGB color;
    double percent;
  };
  const TCase cases[] = {
      {"equal counts give white", 8, {{0xF0}, {0x0F}}, Rgb(255, 255, 255), 50},
      {"more zeros give black", 8, {{0x01}}, Rgb(0, 0, 0), 87.5},
      // Width 3: the five padding bits of each row byte are set but are not pixels.
      {"padding bits ignored", 3, {{0x1F}, {0x3F}}, Rgb(0, 0, 0), 5.0 / 6 * 100},
      {"two bytes and a tail", 10, {{0xFF, 0xC0}, {0x00, 0x3F}}, Rgb(255, 255, 255), 50},
  };
  for (const TCase& c : cases) {
    auto bitmap = Bitmap1(c.width, c.rows);
    const TDominant d = Dominant(bitmap.get());
    EXPECT_EQ(d.color, c.color) << c.what;
    EXPECT_DOUBLE_EQ(d.percent, c.percent) << c.what;
  }
}

TEST(GetDominantColor, NothingCountedLeavesTheColourAlone) {
  const TRGB start = Rgb(1, 2, 3);
  EXPECT_EQ(Dominant(nullptr, start).percent, -1);

  TImgBitmap empty(locMemory);
  const TDominant none = Dominant(&empty, start);
  EXPECT_EQ(none.percent, -1);
  EXPECT_EQ(none.color, start);

  TImgBitmap grey(locMemory);
  ASSERT_TRUE(grey.Allocate(4, 4, pf8g));
  const TDominant other = Dominant(&grey, start);
  EXPECT_EQ(other.percent, -1);
  EXPECT_EQ(other.color, start);
}

TEST(GetDominantColor, ReportsCompletionOnlyWhenAPictureWasThere) {
  std::vector<std::string> events;
  auto bitmap = Bitmap24(1, {Rgb(1, 1, 1), Rgb(2, 2, 2)});
  TImageProc proc(bitmap.get());
  proc.SetOnProgress([&](int percent) { events.push_back("progress " + std::to_string(percent)); });
  proc.SetOnFinishWork([&] { events.push_back("finish"); });
  TRGB color;
  EXPECT_EQ(proc.GetDominantColor(color), 50);
  EXPECT_EQ(events, (std::vector<std::string>{"progress 100", "finish"}));

  events.clear();
  proc.SetBitmap(nullptr);
  EXPECT_EQ(proc.GetDominantColor(color), -1);
  EXPECT_TRUE(events.empty());
}

// ---- The fast counter against the hash-table walk ----

struct TPicture {
  int width = 0;
  std::vector<std::vector<uint8_t>> rows;
  std::vector<const uint8_t*> RowPointers() const {
    std::vector<const uint8_t*> pointers;
    for (const auto& row : rows) pointers.push_back(row.data());
    return pointers;
  }
};

TPicture MakePicture(int width, int height, const std::vector<TRGB>& palette, std::mt19937& rng,
                     bool equalShares) {
  std::vector<TRGB> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  std::uniform_int_distribution<size_t> pick(0, palette.size() - 1);
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = equalShares ? palette[i % palette.size()] : palette[pick(rng)];
  if (equalShares) std::shuffle(pixels.begin(), pixels.end(), rng);
  TPicture picture;
  picture.width = width;
  for (int y = 0; y < height; ++y) {
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3 + 5, 0xAB);  // trailing junk
    for (int x = 0; x < width; ++x) {
      const TRGB& c = pixels[static_cast<size_t>(y * width + x)];
      row[static_cast<size_t>(3 * x)] = c.b;
      row[static_cast<size_t>(3 * x + 1)] = c.g;
      row[static_cast<size_t>(3 * x + 2)] = c.r;
    }
    picture.rows.push_back(std::move(row));
  }
  return picture;
}

// Palettes that stress the tie-break: random colours, colours sharing one bucket (same blue
// and green mod 32), and colours whose buckets differ only slightly.
std::vector<TRGB> MakePalette(int kind, int size, std::mt19937& rng) {
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<TRGB> palette;
  const int blue = byte(rng), green = byte(rng) & 31;
  for (int i = 0; i < size; ++i) {
    switch (kind) {
      case 0:
        palette.push_back(Rgb(byte(rng), byte(rng), byte(rng)));
        break;
      case 1:
        palette.push_back(Rgb(byte(rng), green + 32 * (byte(rng) & 7), blue));
        break;
      default:
        palette.push_back(
            Rgb(byte(rng), green + 32 * (byte(rng) & 7), (blue + (byte(rng) & 3)) & 255));
        break;
    }
  }
  return palette;
}

void ExpectSameResult(const TPicture& picture, const std::string& what) {
  const auto rows = picture.RowPointers();
  const TColorCount fast = CountDominantColor24(rows, picture.width);
  const TColorCount reference = CountDominantColor24ByHash(rows, picture.width);
  ASSERT_EQ(fast.count, reference.count) << what;
  ASSERT_EQ(fast.color, reference.color) << what;
}

TEST(CountDominantColor24, AgreesWithTheHashWalkOnSmallPictures) {
  std::mt19937 rng(20261212);
  std::uniform_int_distribution<int> side(1, 40), paletteSize(1, 12), kind(0, 2), coin(0, 1);
  for (int i = 0; i < 600; ++i) {
    const int k = kind(rng);
    const std::vector<TRGB> palette = MakePalette(k, paletteSize(rng), rng);
    const TPicture picture = MakePicture(side(rng), side(rng), palette, rng, coin(rng) == 1);
    ExpectSameResult(picture, "picture " + std::to_string(i) + " kind " + std::to_string(k));
  }
}

TEST(CountDominantColor24, AgreesWithTheHashWalkOnBigTiedPictures) {
  std::mt19937 rng(7);
  for (int k = 0; k < 3; ++k)
    for (const int colours : {2, 5, 64}) {
      const std::vector<TRGB> palette = MakePalette(k, colours, rng);
      ExpectSameResult(MakePicture(640, 480, palette, rng, true),
                       "kind " + std::to_string(k) + " colours " + std::to_string(colours));
    }
}

TEST(CountDominantColor24, AgreesWithTheHashWalkWhenEveryColourIsUnique) {
  // Every pixel a colour of its own: all counts tie and the bucket order alone decides.
  std::mt19937 rng(99);
  std::vector<TRGB> colours;
  for (int i = 0; i < 1 << 14; ++i) colours.push_back(Rgb(i >> 6, (i * 5) & 255, (i * 37) & 255));
  std::shuffle(colours.begin(), colours.end(), rng);
  TPicture picture = MakePicture(128, 128, colours, rng, true);
  ExpectSameResult(picture, "unique colours");

  const TColorCount fast = CountDominantColor24(picture.RowPointers(), picture.width);
  EXPECT_EQ(fast.count, 1u);
  EXPECT_EQ(fast.color.b, 0);
  EXPECT_EQ(fast.color.g % 32, 0);
}

TEST(CountDominantColor24, EmptyInputCountsNothing) {
  const std::vector<const uint8_t*> none;
  EXPECT_EQ(CountDominantColor24(none, 5).count, 0u);
  EXPECT_EQ(CountDominantColor24ByHash(none, 5).count, 0u);
}

TEST(CountDominantColor24, AgreesWithTheHashWalkAroundSixteenBitCounts) {
  // Shares just below, at and above 65535 pixels, tied and untied, in shared and separate
  // buckets: the counts must carry on exactly past what a 16-bit counter holds.
  std::mt19937 rng(65535);
  const TRGB a = Rgb(10, 64, 3), sameBucket = Rgb(200, 96, 3), other = Rgb(1, 2, 250);
  for (const int extra : {-1, 0, 1, 2}) {
    for (const bool tied : {false, true}) {
      std::vector<TRGB> pixels;
      pixels.insert(pixels.end(), static_cast<size_t>(65535 + extra), a);
      pixels.insert(pixels.end(), static_cast<size_t>(65535 + extra - (tied ? 0 : 1)), sameBucket);
      pixels.insert(pixels.end(), static_cast<size_t>(65535 + extra - 1), other);
      pixels.insert(pixels.end(), 300 - pixels.size() % 300, Rgb(7, 7, 7));
      std::shuffle(pixels.begin(), pixels.end(), rng);
      const TPicture picture =
          MakePicture(300, static_cast<int>(pixels.size() / 300), pixels, rng, true);
      ExpectSameResult(picture, "extra " + std::to_string(extra) + (tied ? " tied" : ""));
      EXPECT_EQ(CountDominantColor24(picture.RowPointers(), 300).count,
                static_cast<uint64_t>(65535 + extra));
    }
  }
}

}  // namespace
}  // namespace tw
