// The counting floor: reads the pixels of a binary PPM and counts them in a flat table of
// 2^24 counters, then takes the largest count. What a picture costs when decoding is free.
//   tw_bench_floor_count FILE.ppm
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "bench/bench_common.h"

namespace {

struct TFree {
  void operator()(std::uint32_t* p) const { std::free(p); }
};

// Skips "P6 w h 255" and returns the offset of the first pixel byte, or 0.
std::size_t PixelStart(const std::vector<unsigned char>& file, int& width, int& height) {
  int maxval = 0;
  int consumed = 0;
  const std::string head(file.begin(),
                         file.begin() + static_cast<long>(std::min<std::size_t>(64, file.size())));
  if (std::sscanf(head.c_str(), "P6 %d %d %d%n", &width, &height, &maxval, &consumed) != 3)
    return 0;
  return static_cast<std::size_t>(consumed) + 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE.ppm\n", argv[0]);
    return 2;
  }
  const tw::bench::TStopwatch clock;
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<unsigned char> file{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
  int width = 0, height = 0;
  const std::size_t start = PixelStart(file, width, height);
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (start == 0 || file.size() < start + 3 * pixels) return 1;

  std::unique_ptr<std::uint32_t[], TFree> counts(
      static_cast<std::uint32_t*>(std::calloc(std::size_t{1} << 24, sizeof(std::uint32_t))));
  if (!counts) return 1;
  const unsigned char* p = file.data() + start;
  std::uint32_t best = 0, bestKey = 0;
  for (std::size_t i = 0; i < pixels; ++i, p += 3) {
    const std::uint32_t key = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    const std::uint32_t c = ++counts[key];
    if (c > best) {
      best = c;
      bestKey = key;
    }
  }
  const double seconds = clock.Seconds();
  tw::bench::PrintResult(
      seconds, static_cast<long long>(pixels),
      "\"best\": " + std::to_string(best) + ", \"key\": " + std::to_string(bestKey));
  return 0;
}
