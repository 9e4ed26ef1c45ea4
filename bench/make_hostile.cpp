// Writes the hostile-file set of the benchmark into a folder: every generated hostile TIFF,
// JPEG and PSD of the tests, each beside an honest picture of the same file size (an
// uncompressed RGB TIFF, whose cost is its bytes), and prints one JSON line per pair.
//   tw_bench_make_hostile DIR
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "psd/psd_builder.h"
#include "support/hostile_jpeg.h"
#include "support/hostile_tiff.h"
#include "support/tiff_builder.h"

namespace {

namespace fs = std::filesystem;
using TBytes = std::vector<uint8_t>;

struct THostileFile {
  std::string name;
  TBytes bytes;
};

std::vector<THostileFile> HostileFiles() {
  std::vector<THostileFile> files;
  for (tw::test::THostileTiff& tiff : tw::test::HostileTiffs())
    files.push_back({"tiff-" + tiff.Name + ".tif", std::move(tiff.Bytes)});
  files.push_back({"jpeg-eob-run-flood.jpg", tw::test::EobRunFloodJpeg()});
  files.push_back({"jpeg-many-sweeps.jpg", tw::test::ManySweepsJpeg()});
  files.push_back({"jpeg-scan-pile.jpg", tw::test::ScanPileJpeg()});
  files.push_back({"jpeg-tiny-huge-baseline.jpg", tw::test::TinyHugeBaselineJpeg()});
  // Sizes no PSD can have: the header alone claims them.
  files.push_back({"psd-height-ffffffff.psd",
                   tw::test::TPSDBuilder(3, 0xFFFFFFFFu, 7, 8, 3).Build()});
  files.push_back({"psd-width-80000000.psd",
                   tw::test::TPSDBuilder(3, 7, 0x80000000u, 8, 3).Build()});
  return files;
}

// An uncompressed RGB TIFF of about `bytes` bytes: an honest picture of that file size.
TBytes HonestTiffOfSize(size_t bytes) {
  const auto pixels = std::max<size_t>(1, bytes / 3);
  const auto width = static_cast<uint32_t>(std::max(1.0, std::sqrt(static_cast<double>(pixels))));
  const auto height = static_cast<uint32_t>(std::max<size_t>(1, pixels / width));
  TBytes strip(static_cast<size_t>(width) * height * 3);
  uint32_t state = 12345;
  for (uint8_t& b : strip) {
    state = state * 1103515245u + 12345u;
    b = static_cast<uint8_t>(state >> 24);
  }
  tw::test::TTiffIfd ifd;
  ifd.Long(256, width)
      .Long(257, height)
      .Add(258, 3, {8, 8, 8})
      .Short(259, 1)
      .Short(262, 2)
      .Strips({strip})
      .Short(277, 3)
      .Long(278, height);
  return tw::test::TTiffBuilder(true).Add(ifd).Build();
}

bool Write(const fs::path& path, const TBytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  const fs::path dir = argv[1];
  fs::create_directories(dir);
  for (const THostileFile& file : HostileFiles()) {
    const fs::path hostile = dir / file.name;
    const fs::path honest = dir / (fs::path(file.name).stem().string() + "-honest.tif");
    if (!Write(hostile, file.bytes) || !Write(honest, HonestTiffOfSize(file.bytes.size()))) {
      std::fprintf(stderr, "cannot write into %s\n", dir.c_str());
      return 1;
    }
    std::printf("{\"name\": \"%s\", \"bytes\": %zu, \"hostile\": \"%s\", \"honest\": \"%s\"}\n",
                file.name.c_str(), file.bytes.size(), hostile.c_str(), honest.c_str());
  }
  return 0;
}
