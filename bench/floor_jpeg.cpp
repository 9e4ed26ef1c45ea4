// The JPEG floor: libjpeg-turbo decoding a file row by row into BGR with the integer DCT and
// nothing else. With a CMYK profile it decodes to CMYK and turns each row into BGR with one
// lcms2 transform, which is the least a CMYK picture costs.
//   tw_bench_floor_jpeg FILE [CMYK_PROFILE]
// jpeglib.h needs the declarations of <cstdio> and <cstddef> before it.
// clang-format off
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <lcms2.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "bench/bench_common.h"

namespace {

std::vector<unsigned char> ReadAll(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s FILE [CMYK_PROFILE]\n", argv[0]);
    return 2;
  }
  const bool cmyk = argc == 3;
  std::vector<unsigned char> profileBytes;
  if (cmyk) profileBytes = ReadAll(argv[2]);

  const tw::bench::TStopwatch clock;
  FILE* file = std::fopen(argv[1], "rb");
  if (file == nullptr) return 1;
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr jerr{};
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, file);
  jpeg_read_header(&cinfo, TRUE);
  cinfo.dct_method = JDCT_ISLOW;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
  jpeg_start_decompress(&cinfo);

  cmsHTRANSFORM transform = nullptr;
  if (cmyk) {
    cmsHPROFILE input = cmsOpenProfileFromMem(profileBytes.data(),
                                              static_cast<cmsUInt32Number>(profileBytes.size()));
    cmsHPROFILE output = cmsCreate_sRGBProfile();
    transform = cmsCreateTransform(input, TYPE_CMYK_8_REV, output, TYPE_BGR_8, INTENT_PERCEPTUAL,
                                   cmsFLAGS_HIGHRESPRECALC);
    cmsCloseProfile(input);
    cmsCloseProfile(output);
    if (transform == nullptr) return 1;
  }
  const std::size_t width = cinfo.output_width;
  std::vector<unsigned char> row(width * static_cast<std::size_t>(cinfo.output_components));
  std::vector<unsigned char> bgr(width * 3);
  unsigned long long checksum = 0;
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&cinfo, rows, 1);
    if (transform != nullptr) {
      cmsDoTransform(transform, row.data(), bgr.data(), static_cast<cmsUInt32Number>(width));
      checksum += bgr[0];
    } else {
      checksum += row[0];
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::fclose(file);
  if (transform != nullptr) cmsDeleteTransform(transform);
  const double seconds = clock.Seconds();
  tw::bench::PrintResult(seconds, static_cast<long long>(width) * cinfo.output_height,
                         "\"checksum\": " + std::to_string(checksum));
  return 0;
}
