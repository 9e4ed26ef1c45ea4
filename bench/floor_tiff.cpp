// The TIFF floor: libtiff decoding every strip of a file into one strip buffer, nothing else.
//   tw_bench_floor_tiff FILE
#include <tiffio.h>

#include <cstdio>
#include <vector>

#include "bench/bench_common.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  const tw::bench::TStopwatch clock;
  TIFF* tif = TIFFOpen(argv[1], "r");
  if (tif == nullptr) return 1;
  std::vector<unsigned char> strip(static_cast<std::size_t>(TIFFStripSize(tif)));
  long long bytes = 0;
  unsigned long long checksum = 0;
  for (tstrip_t s = 0; s < TIFFNumberOfStrips(tif); ++s) {
    const tmsize_t n =
        TIFFReadEncodedStrip(tif, s, strip.data(), static_cast<tmsize_t>(strip.size()));
    if (n < 0) return 1;
    bytes += n;
    checksum += strip[0];
  }
  TIFFClose(tif);
  const double seconds = clock.Seconds();
  tw::bench::PrintResult(seconds, bytes / 3, "\"checksum\": " + std::to_string(checksum));
  return 0;
}
