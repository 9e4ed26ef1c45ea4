#include "colour/dominant_color.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "colour/dominant_color_counter.h"
#include "colour/dominant_color_sink.h"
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

// The pixels, row by row; rows end in junk bytes that must not count.
TPicture PictureOfPixels(int width, int height, const std::vector<TRGB>& pixels) {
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

TPicture MakePicture(int width, int height, const std::vector<TRGB>& palette, std::mt19937& rng,
                     bool equalShares) {
  std::vector<TRGB> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  std::uniform_int_distribution<size_t> pick(0, palette.size() - 1);
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = equalShares ? palette[i % palette.size()] : palette[pick(rng)];
  if (equalShares) std::shuffle(pixels.begin(), pixels.end(), rng);
  return PictureOfPixels(width, height, pixels);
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

TEST(CountDominantColor24, AgreesWithTheHashWalkOnAPictureOfMillionsOfPixels) {
  // Big enough for the tables to be laid out in huge pages.
  std::mt19937 rng(1212);
  for (int k = 1; k < 3; ++k)
    ExpectSameResult(MakePicture(1280, 1000, MakePalette(k, 40, rng), rng, true),
                     "kind " + std::to_string(k));
}

// A picture made of runs of one colour, 1 to maxRun pixels long, that carry on from row to
// row: photo-like pictures have few, graphics and scanned pages many. Each run takes the
// first colour of the palette with the given chance, another at random otherwise.
TPicture MakeRunPicture(int width, int height, const std::vector<TRGB>& palette, int maxRun,
                        double firstColourChance, std::mt19937& rng) {
  std::vector<TRGB> pixels;
  const size_t total = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::uniform_int_distribution<int> runLength(1, maxRun);
  std::uniform_int_distribution<size_t> pick(0, palette.size() - 1);
  std::bernoulli_distribution first(firstColourChance);
  while (pixels.size() < total) {
    const TRGB colour = first(rng) ? palette.front() : palette[pick(rng)];
    pixels.insert(pixels.end(),
                  std::min<size_t>(static_cast<size_t>(runLength(rng)), total - pixels.size()),
                  colour);
  }
  return PictureOfPixels(width, height, pixels);
}

TEST(CountDominantColor24, AgreesWithTheHashWalkOnRunsAndFlatStretches) {
  // Runs shorter and longer than the eight pixels a flat stretch is tested for, starting
  // anywhere in a row, in rows of any length.
  std::mt19937 rng(424242);
  std::uniform_int_distribution<int> side(1, 90), paletteSize(1, 8), kind(0, 2), maxRun(1, 40);
  for (int i = 0; i < 400; ++i) {
    const int k = kind(rng);
    const TPicture picture = MakeRunPicture(
        side(rng), side(rng), MakePalette(k, paletteSize(rng), rng), maxRun(rng), 0.3, rng);
    ExpectSameResult(picture, "picture " + std::to_string(i) + " kind " + std::to_string(k));
  }
}

TEST(CountDominantColor24, AgreesWithTheHashWalkWhenTheLeaderCountsPastSixteenBitsInShortRuns) {
  // A page-like picture: one colour in short runs takes most pixels and passes 65535 early,
  // then loses the lead to, ties with or wins over colours of its bucket.
  std::mt19937 rng(2026);
  const TRGB paper = Rgb(255, 255, 255), ink = Rgb(10, 255, 255), other = Rgb(3, 4, 5);
  for (const int inkExtra : {-1, 0, 1}) {
    std::vector<TRGB> pixels;
    // First paper leads, in runs of 1 to 4 between single other pixels.
    while (pixels.size() < 150000) {
      pixels.insert(pixels.end(), 1 + rng() % 4, paper);
      pixels.push_back(other);
    }
    const auto paperCount = static_cast<long>(std::count(pixels.begin(), pixels.end(), paper));
    // Then ink catches up in runs of 1 to 3, ending level with paper give or take a pixel.
    long inkCount = 0;
    while (inkCount < paperCount + inkExtra) {
      const long run =
          std::min<long>(1 + static_cast<long>(rng() % 3), paperCount + inkExtra - inkCount);
      pixels.insert(pixels.end(), static_cast<size_t>(run), ink);
      inkCount += run;
      pixels.push_back(other);
    }
    const int width = 333;
    pixels.resize((pixels.size() + width - 1) / width * width, other);
    const TPicture picture =
        PictureOfPixels(width, static_cast<int>(pixels.size()) / width, pixels);
    ExpectSameResult(picture, "ink extra " + std::to_string(inkExtra));
  }
}

// ---- Counting rows as a reader hands them over ----

// What the sink must give: the hash walk over the committed rows followed by zero rows up to
// the picture's height.
TColorCount ReferenceWithZeroRows(const TPicture& picture, int committed) {
  std::vector<const uint8_t*> rows = picture.RowPointers();
  const std::vector<uint8_t> zero(static_cast<size_t>(picture.width) * 3, 0);
  for (size_t y = static_cast<size_t>(committed); y < rows.size(); ++y) rows[y] = zero.data();
  return CountDominantColor24ByHash(rows, picture.width);
}

// Counts the picture's rows in batches of one to five rows dealt at random to two counters,
// as a worker and the reader's thread share them, and merges; rows from committed on are
// black and go to the first counter, as the sink counts rows never delivered.
TColorCount CountSplit(const TPicture& picture, int committed, double secondShare,
                       std::mt19937& rng) {
  const auto height = static_cast<int>(picture.rows.size());
  const auto pixels = static_cast<uint64_t>(picture.width) * static_cast<uint64_t>(height);
  TDominantColorCounter24 first(pixels), second(pixels);
  std::uniform_int_distribution<int> batchRows(1, 5);
  std::bernoulli_distribution toSecond(secondShare);
  for (int y = 0; y < committed;) {
    const int rows = std::min(batchRows(rng), committed - y);
    TDominantColorCounter24& counter = toSecond(rng) ? second : first;
    counter.StartBatch(static_cast<uint64_t>(y));
    for (int r = 0; r < rows; ++r)
      counter.AddRow(picture.rows[static_cast<size_t>(y + r)].data(), picture.width);
    y += rows;
  }
  const uint8_t black[3] = {0, 0, 0};
  first.StartBatch(static_cast<uint64_t>(committed));
  first.AddRepeated(
      black, static_cast<uint64_t>(height - committed) * static_cast<uint64_t>(picture.width));
  return TDominantColorCounter24::MergedResult(first, second);
}

TEST(CountDominantColor24, CountsSplitBetweenTwoCountersMergeToTheHashWalksResult) {
  std::mt19937 rng(777);
  std::uniform_int_distribution<int> side(1, 60), paletteSize(1, 10), kind(0, 2), coin(0, 1);
  for (int i = 0; i < 300; ++i) {
    const int k = kind(rng);
    const std::vector<TRGB> palette = MakePalette(k, paletteSize(rng), rng);
    const TPicture picture = coin(rng)
                                 ? MakePicture(side(rng), side(rng), palette, rng, coin(rng) == 1)
                                 : MakeRunPicture(side(rng), side(rng), palette, 12, 0.2, rng);
    const int height = static_cast<int>(picture.rows.size());
    const int committed = coin(rng) ? height : std::uniform_int_distribution<int>(0, height)(rng);
    const TColorCount expected = ReferenceWithZeroRows(picture, committed);
    for (const double share : {0.0, 0.3, 0.7, 1.0}) {
      const TColorCount merged = CountSplit(picture, committed, share, rng);
      ASSERT_EQ(merged.count, expected.count) << i << " share " << share;
      ASSERT_EQ(merged.color, expected.color) << i << " share " << share;
    }
  }
}

TEST(CountDominantColor24, CountsSplitBetweenTwoCountersMergePastSixteenBitsAndAcrossTies) {
  // Shares around 65535 in one bucket, so that the merged counts must add across the side
  // tables and the tie-break must compare places in both counters' lists.
  std::mt19937 rng(65536);
  const TRGB a = Rgb(10, 64, 3), sameBucket = Rgb(200, 96, 3), other = Rgb(1, 2, 250);
  for (const int extra : {-1, 0, 1}) {
    std::vector<TRGB> pixels;
    pixels.insert(pixels.end(), static_cast<size_t>(65535 + extra), a);
    pixels.insert(pixels.end(), static_cast<size_t>(65535 + extra), sameBucket);
    pixels.insert(pixels.end(), 65534, other);
    pixels.insert(pixels.end(), 300 - pixels.size() % 300, Rgb(7, 7, 7));
    std::shuffle(pixels.begin(), pixels.end(), rng);
    const TPicture picture =
        MakePicture(300, static_cast<int>(pixels.size() / 300), pixels, rng, true);
    const int height = static_cast<int>(picture.rows.size());
    const TColorCount expected = ReferenceWithZeroRows(picture, height);
    for (const double share : {0.1, 0.5, 0.9}) {
      const TColorCount merged = CountSplit(picture, height, share, rng);
      ASSERT_EQ(merged.count, expected.count) << extra << " share " << share;
      ASSERT_EQ(merged.color, expected.color) << extra << " share " << share;
    }
  }
}

std::optional<TColorCount> FeedSink(TDominantColorSink& sink, const TPicture& picture,
                                    int committed, size_t rowBytes, TImgPixelFormat format) {
  const int height = static_cast<int>(picture.rows.size());
  if (!sink.Begin(picture.width, height, format)) return std::nullopt;
  for (int y = 0; y < committed; ++y) {
    std::memcpy(sink.NextRow(), picture.rows[static_cast<size_t>(y)].data(), rowBytes);
    sink.CommitRow();
  }
  return sink.Finish();
}

TEST(DominantColorSink, AgreesWithTheHashWalkWithAndWithoutItsWorker) {
  std::mt19937 rng(31);
  std::uniform_int_distribution<int> side(1, 300), paletteSize(1, 9), kind(0, 2), coin(0, 1);
  for (int i = 0; i < 120; ++i) {
    const TPicture picture = MakePicture(
        side(rng), side(rng), MakePalette(kind(rng), paletteSize(rng), rng), rng, coin(rng) == 1);
    const int height = static_cast<int>(picture.rows.size());
    // Every row, or a read that stops early and leaves black rows.
    const int committed = coin(rng) ? height : std::uniform_int_distribution<int>(0, height)(rng);
    const TColorCount expected = ReferenceWithZeroRows(picture, committed);
    for (const auto threading :
         {TDominantColorSink::TThreading::kAuto, TDominantColorSink::TThreading::kInline}) {
      TDominantColorSink sink(threading);
      const auto counted =
          FeedSink(sink, picture, committed, static_cast<size_t>(picture.width) * 3, pf24RGB);
      ASSERT_TRUE(counted) << i;
      ASSERT_EQ(counted->count, expected.count) << i;
      ASSERT_EQ(counted->color, expected.color) << i;
    }
  }
}

TEST(DominantColorSink, CountsOnAWorkerBehindTheReaderWhenThereAreCores) {
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one core";
  std::mt19937 rng(5);
  const TPicture picture = MakePicture(2000, 700, MakePalette(1, 30, rng), rng, true);
  TDominantColorSink sink;
  ASSERT_TRUE(sink.Begin(2000, 700, pf24RGB));
  EXPECT_TRUE(sink.RunsWorker());
  for (const auto& row : picture.rows) {
    std::memcpy(sink.NextRow(), row.data(), 6000);
    sink.CommitRow();
  }
  const auto counted = sink.Finish();
  const TColorCount expected = CountDominantColor24ByHash(picture.RowPointers(), 2000);
  ASSERT_TRUE(counted);
  EXPECT_EQ(counted->count, expected.count);
  EXPECT_EQ(counted->color, expected.color);
}

TEST(DominantColorSink, CountsBilevelRowsAndBlackForRowsNeverDelivered) {
  // 11 pixels a row: five padding bits set in every row must not count as white.
  TPicture picture;
  picture.width = 11;
  for (int y = 0; y < 6; ++y) picture.rows.push_back({0xFF, 0xFF});
  for (const int committed : {6, 3, 2}) {
    TDominantColorSink sink(TDominantColorSink::TThreading::kInline);
    const auto counted = FeedSink(sink, picture, committed, 2, pf1g);
    ASSERT_TRUE(counted);
    const uint64_t white = static_cast<uint64_t>(committed) * 11;
    const uint64_t black = 66 - white;
    EXPECT_EQ(counted->count, std::max(white, black)) << committed;
    EXPECT_EQ(counted->color, black > white ? Rgb(0, 0, 0) : Rgb(255, 255, 255)) << committed;
  }
}

TEST(DominantColorSink, RefusesWhatItCannotCount) {
  TDominantColorSink gray, empty, twice;
  EXPECT_FALSE(gray.Begin(4, 4, pf8g));
  EXPECT_FALSE(empty.Begin(0, 4, pf24RGB));
  EXPECT_FALSE(empty.Begin(4, 0, pf1g));
  EXPECT_FALSE(gray.HasBegun());
  EXPECT_FALSE(gray.Finish());
  ASSERT_TRUE(twice.Begin(4, 4, pf24RGB));
  EXPECT_FALSE(twice.Begin(4, 4, pf24RGB));
}

TEST(DominantColorSink, AnAbandonedSinkStopsItsWorker) {
  // A reader that throws midway leaves the sink unfinished: destroying it must end the worker.
  std::mt19937 rng(8);
  const TPicture picture = MakePicture(3000, 500, MakePalette(0, 5, rng), rng, false);
  for (const int committed : {0, 1, 250}) {
    TDominantColorSink sink;
    ASSERT_TRUE(sink.Begin(3000, 500, pf24RGB));
    for (int y = 0; y < committed; ++y) {
      std::memcpy(sink.NextRow(), picture.rows[static_cast<size_t>(y)].data(), 9000);
      sink.CommitRow();
    }
  }
}

}  // namespace
}  // namespace tw
