/*
 * Encodes interleaved 8-bit samples into an in-memory JPEG with libjpeg's compressor. Both public
 * functions call one routine and differ only in the stored colour space and the scan script: a
 * null script gives baseline, an empty one libjpeg's simple progression, and any other the
 * caller's own scans.
 */
#include "support/jpeg_encoder.h"

#include <cstdlib>

namespace tw::test {

namespace {

std::vector<uint8_t> Encode(int width, int height, int components, J_COLOR_SPACE inputSpace,
                            J_COLOR_SPACE jpegSpace, const std::vector<uint8_t>& samples,
                            int quality, const std::vector<jpeg_scan_info>* scans) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr error{};
  cinfo.err = jpeg_std_error(&error);  // the standard exit ends the test program on misuse
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = components;
  cinfo.in_color_space = inputSpace;
  // in_color_space must be set before jpeg_set_defaults, which takes its defaults from it;
  // jpeg_set_colorspace then overrides the space stored in the file.
  jpeg_set_defaults(&cinfo);
  jpeg_set_colorspace(&cinfo, jpegSpace);
  jpeg_set_quality(&cinfo, quality, TRUE);
  if (scans && scans->empty()) {
    jpeg_simple_progression(&cinfo);
  } else if (scans) {
    // The script stays in the caller's vector, which lives until this call has finished
    // compressing.
    cinfo.scan_info = scans->data();
    cinfo.num_scans = static_cast<int>(scans->size());
  }
  jpeg_start_compress(&cinfo, TRUE);
  const size_t stride = static_cast<size_t>(width) * static_cast<size_t>(components);
  while (cinfo.next_scanline < cinfo.image_height) {
    // samples must hold height rows of width * components bytes; the cast only satisfies libjpeg's
    // non-const row type, and nothing is written through it.
    JSAMPROW row = const_cast<JSAMPROW>(&samples[cinfo.next_scanline * stride]);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  // Copy the bytes out first: jpeg_mem_dest allocated the buffer with malloc, so it is released
  // with std::free after the compressor is destroyed.
  std::vector<uint8_t> bytes(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return bytes;
}

}  // namespace

std::vector<uint8_t> EncodeJpeg(int width, int height, int components, J_COLOR_SPACE inputSpace,
                                J_COLOR_SPACE jpegSpace, const std::vector<uint8_t>& samples,
                                int quality) {
  return Encode(width, height, components, inputSpace, jpegSpace, samples, quality, nullptr);
}

std::vector<uint8_t> EncodeProgressiveJpeg(int width, int height, int components,
                                           J_COLOR_SPACE inputSpace,
                                           const std::vector<uint8_t>& samples,
                                           const std::vector<jpeg_scan_info>& scans, int quality) {
  return Encode(width, height, components, inputSpace, components == 1 ? JCS_GRAYSCALE : JCS_YCbCr,
                samples, quality, &scans);
}

}  // namespace tw::test
