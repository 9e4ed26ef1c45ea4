// The dominant colour counted from rows as the readers hand them over must equal the colour
// counted from the whole decoded bitmap: for real files, the samples, the reader fixtures and
// TIFF layouts built here (partial strips, missing data, alpha, bilevel), whole and cut short.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "colour/dominant_color_sink.h"
#include "colour/image_proc.h"
#include "imageio/image_view.h"
#include "platform/utf.h"
#include "plugin/image_probe.h"
#include "tests/support/jpeg_encoder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tiff_builder.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;

struct TAnswer {
  bool ok = false;
  double percent = 0;
  TRGB color{};
  bool operator==(const TAnswer&) const = default;
};

std::string Describe(const TAnswer& a) {
  if (!a.ok) return "nothing";
  return std::to_string(a.percent) + "% of " + std::to_string(a.color.r) + "," +
         std::to_string(a.color.g) + "," + std::to_string(a.color.b);
}

// The picture decoded whole into the view's bitmap and counted there.
TAnswer ThroughBitmap(const std::string& path) {
  TAnswer answer;
  try {
    TImageView view;
    view.IO().LoadFromFileAuto(Utf8ToUtf16(path));
    if (view.IO().Aborting() || view.IsEmpty2()) return answer;
    answer.percent = TImageProc(&view.ImgBitmap()).GetDominantColor(answer.color);
    answer.ok = true;
  } catch (...) {
  }
  return answer;
}

// The plugin's own road, which hands rows to a counting sink where the reader can.
TAnswer ThroughPlugin(const std::string& path) {
  TAnswer answer;
  try {
    answer.ok = ReadDominantColor(Utf8ToUtf16(path), answer.percent, answer.color);
  } catch (...) {
  }
  return answer;
}

// Whether the file's reader streamed its rows (so that a comparison is not vacuous).
bool Streams(const std::string& path) {
  try {
    TDominantColorSink sink(TDominantColorSink::TThreading::kInline);
    TImageView view;
    view.IO().Params().SetRowSink(&sink);
    view.IO().LoadFromFileAuto(Utf8ToUtf16(path));
    return sink.HasBegun();
  } catch (...) {
    return false;
  }
}

// Compares both roads for each file; returns how many of them streamed.
int ExpectSameAnswers(const std::vector<std::string>& paths) {
  int streamed = 0;
  for (const std::string& path : paths) {
    const TAnswer bitmap = ThroughBitmap(path);
    const TAnswer plugin = ThroughPlugin(path);
    EXPECT_EQ(plugin, bitmap) << path << ": streamed " << Describe(plugin) << ", bitmap "
                              << Describe(bitmap);
    streamed += Streams(path) ? 1 : 0;
  }
  return streamed;
}

std::vector<std::string> PicturesIn(const fs::path& dir) {
  std::vector<std::string> paths;
  std::error_code ec;
  for (const auto& entry : fs::recursive_directory_iterator(dir, ec)) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() &&
        (ext == ".jpg" || ext == ".jpeg" || ext == ".tif" || ext == ".tiff" || ext == ".psd" ||
         ext == ".JPG" || ext == ".TIF"))
      paths.push_back(entry.path().string());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

class StreamingRoad : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = fDir.Path(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // The file cut to a share of its bytes: readers stop early and leave rows unwritten.
  std::string WriteCut(const std::string& source, double share) {
    std::ifstream in(source, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    bytes.resize(static_cast<size_t>(static_cast<double>(bytes.size()) * share));
    return Write(fs::path(source).filename().string() + "-cut" +
                     std::to_string(static_cast<int>(share * 100)),
                 bytes);
  }

  TTempDir fDir{"tw-streaming"};
};

TEST_F(StreamingRoad, SamplesAndReaderFixturesGiveTheSameColour) {
  std::vector<std::string> paths = PicturesIn(fs::path(TW_SOURCE_DIR) / "samples");
  for (const char* dir : {"tests/jpeg/fixtures", "tests/tiff/fixtures"})
    for (const std::string& path : PicturesIn(fs::path(TW_SOURCE_DIR) / dir)) paths.push_back(path);
  ASSERT_FALSE(paths.empty());
  EXPECT_GT(ExpectSameAnswers(paths), 4);
}

TEST_F(StreamingRoad, FilesCutShortGiveTheSameColour) {
  std::vector<std::string> paths;
  for (const std::string& path : PicturesIn(fs::path(TW_SOURCE_DIR) / "samples"))
    for (const double share : {0.35, 0.7, 0.97}) paths.push_back(WriteCut(path, share));
  EXPECT_GT(ExpectSameAnswers(paths), 4);
}

TEST_F(StreamingRoad, RealWorldFilesGiveTheSameColour) {
  const fs::path corpus = fs::path(TW_SOURCE_DIR) / ".." / "shared" / "corpus";
  const std::vector<std::string> paths = PicturesIn(corpus);
  if (paths.empty()) GTEST_SKIP() << "no corpus beside the project";
  EXPECT_GT(ExpectSameAnswers(paths), 10);
}

// ---- CMYK JPEG tall enough that its rows are converted on a worker ----

// A CMYK JPEG (libjpeg writes the Adobe marker) of blocky noise in a few inks.
std::vector<uint8_t> CmykJpeg(int width, int height) {
  std::mt19937 rng(77);
  std::vector<uint8_t> samples(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  std::vector<uint8_t> block(static_cast<size_t>(width / 8 + 1) * 4);
  for (int y = 0; y < height; ++y) {
    if (y % 8 == 0)
      for (uint8_t& ink : block) ink = static_cast<uint8_t>(rng() % 4 * 80);
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 4; ++c)
        samples[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4 +
                static_cast<size_t>(c)] =
            block[static_cast<size_t>(x / 8) * 4 + static_cast<size_t>(c)];
  }
  return EncodeJpeg(width, height, 4, JCS_CMYK, JCS_CMYK, samples, 90);
}

TEST_F(StreamingRoad, CmykJpegConvertedBesideTheDecoderGivesTheSameColour) {
  const std::string whole = Write("tall-cmyk.jpg", CmykJpeg(96, 1500));
  const std::vector<std::string> paths = {whole, WriteCut(whole, 0.5)};
  EXPECT_EQ(ExpectSameAnswers(paths), 2);
}

// ---- TIFF layouts built here ----

constexpr uint16_t kShort = 3;

struct TLayout {
  std::string name;
  int width, height, bits, samples, photometric, rowsPerStrip;
  std::vector<uint16_t> extraSamples;
  int stripsWritten = -1;            // fewer strips than the image needs; -1: all
  int shortLastStrip = 0;            // bytes missing from the last strip written
  bool packBitsEndingEarly = false;  // PackBits strips whose data ends after fewer rows each time
  int compression = 1;               // used without packBitsEndingEarly
};

// PackBits literal runs of at most 128 bytes.
std::vector<uint8_t> PackBitsLiterals(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> packed;
  for (size_t at = 0; at < bytes.size(); at += 128) {
    const size_t run = std::min<size_t>(128, bytes.size() - at);
    packed.push_back(static_cast<uint8_t>(run - 1));
    packed.insert(packed.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                  bytes.begin() + static_cast<std::ptrdiff_t>(at + run));
  }
  return packed;
}

std::vector<uint8_t> BuildTiff(const TLayout& layout, std::mt19937& rng) {
  const int64_t rowBytes =
      (static_cast<int64_t>(layout.width) * layout.bits * layout.samples + 7) / 8;
  // Few distinct values, so that counts tie and the tie-break decides.
  std::uniform_int_distribution<int> pick(0, 3);
  const uint8_t values[] = {0x00, 0x5A, 0xA5, 0xFF};
  std::vector<std::vector<uint8_t>> strips;
  const int stripCount = (layout.height + layout.rowsPerStrip - 1) / layout.rowsPerStrip;
  const int written = layout.stripsWritten < 0 ? stripCount : layout.stripsWritten;
  for (int s = 0; s < written; ++s) {
    const int rows = std::min(layout.rowsPerStrip, layout.height - s * layout.rowsPerStrip);
    std::vector<uint8_t> strip(static_cast<size_t>(rowBytes * rows));
    for (uint8_t& byte : strip) byte = values[pick(rng)];
    if (s == written - 1)
      strip.resize(strip.size() -
                   std::min<size_t>(strip.size(), static_cast<size_t>(layout.shortLastStrip)));
    if (layout.packBitsEndingEarly) {
      // The strip's data ends early: its later rows are never written, and a row one strip
      // writes is left unwritten by the next.
      const int kept = layout.rowsPerStrip - 1 - s % layout.rowsPerStrip;
      strip.resize(std::min(strip.size(), static_cast<size_t>(rowBytes * kept)));
      strip = PackBitsLiterals(strip);
    }
    strips.push_back(std::move(strip));
  }
  TTiffIfd ifd;
  ifd.Long(256, static_cast<uint32_t>(layout.width))
      .Long(257, static_cast<uint32_t>(layout.height))
      .Add(258, kShort,
           std::vector<uint32_t>(static_cast<size_t>(layout.samples),
                                 static_cast<uint32_t>(layout.bits)))
      .Short(259, static_cast<uint32_t>(layout.packBitsEndingEarly ? 32773 : layout.compression))
      .Short(262, static_cast<uint32_t>(layout.photometric))
      .Strips(strips)
      .Short(277, static_cast<uint32_t>(layout.samples))
      .Long(278, static_cast<uint32_t>(layout.rowsPerStrip));
  if (!layout.extraSamples.empty())
    ifd.Add(338, kShort,
            std::vector<uint32_t>(layout.extraSamples.begin(), layout.extraSamples.end()));
  std::vector<uint8_t> file = TTiffBuilder().Add(ifd).Build();
  return file;
}

TEST_F(StreamingRoad, TiffLayoutsGiveTheSameColour) {
  const std::vector<TLayout> layouts = {
      {"rgb", 37, 23, 8, 3, 2, 5, {}},
      {"rgb-one-strip", 41, 17, 8, 3, 2, 17, {}},
      {"rgb-one-strip-cut", 41, 17, 8, 3, 2, 17, {}, -1, 900},
      {"rgb-strips-missing", 30, 40, 8, 3, 2, 6, {}, 4},
      {"rgb-last-strip-short", 30, 40, 8, 3, 2, 6, {}, -1, 100},
      {"rgb-strip-taller-than-image", 20, 9, 8, 3, 2, 50, {}},
      {"rgba-unassociated", 25, 19, 8, 4, 2, 4, {2}},
      {"rgba-associated", 25, 19, 8, 4, 2, 4, {1}},
      {"rgb-packbits-strips-ending-early", 30, 40, 8, 3, 2, 6, {}, -1, 0, true},
      {"unknown-compression", 30, 40, 8, 3, 2, 6, {}, -1, 0, false, 99},
      // Uncompressed data cut short cannot be its picture and is refused on both roads; these
      // PackBits strips (the bytes read as runs) still decode in part when cut.
      {"rgb-packbits", 37, 23, 8, 3, 2, 5, {}, -1, 0, false, 32773},
      {"gray-packbits-one-strip", 33, 21, 8, 1, 1, 21, {}, -1, 0, false, 32773},
      {"gray", 33, 21, 8, 1, 1, 8, {}},
      {"gray-alpha", 33, 21, 8, 2, 1, 8, {2}},
      {"white-is-zero", 33, 21, 8, 1, 0, 8, {}},
      {"bilevel", 13, 29, 1, 1, 1, 4, {}},
      {"bilevel-white-is-zero", 70, 9, 1, 1, 0, 3, {}},
      {"bilevel-labelled-rgb", 13, 29, 1, 1, 2, 4, {}},
      {"rgb16", 19, 11, 16, 3, 2, 3, {}},
      {"cmyk", 24, 14, 8, 4, 5, 5, {}},
  };
  std::mt19937 rng(4242);
  std::vector<std::string> paths;
  for (const TLayout& layout : layouts) {
    const std::vector<uint8_t> file = BuildTiff(layout, rng);
    paths.push_back(Write(layout.name + ".tif", file));
    paths.push_back(WriteCut(paths.back(), 0.6));
  }
  // Every layout streams (the cut copies of some as well) but the unknown compression, which
  // is refused before a row is made.
  EXPECT_GE(ExpectSameAnswers(paths), static_cast<int>(layouts.size()) - 1);
}

}  // namespace
}  // namespace tw::test
