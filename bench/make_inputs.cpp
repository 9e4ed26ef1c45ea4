// Writes the benchmark's pictures from a fixed seed, so that every run measures the same bytes:
// a noisy photo-like RGB picture as PPM, baseline, progressive and CMYK JPEG, uncompressed
// TIFF and RLE PSD, a flat-colour JPEG and a tiny JPEG for the cache measurement.
//   tw_bench_make_inputs OUTDIR WIDTH HEIGHT
// jpeglib.h needs the declarations of <cstdio> and <cstddef> before it.
// clang-format off
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// xorshift64*: a small generator whose sequence is the same on every machine.
class TNoise {
 public:
  // The seed must not be zero, because each shift-xor of zero gives zero again and the sequence
  // would never leave zero.
  explicit TNoise(std::uint64_t seed) : fState(seed) {}
  std::uint32_t Next() {
    // One xorshift step with shifts 12, 25 and 27 mixes the state. The multiply then spreads it,
    // and the high 32 bits of the product are returned, so the output depends only on the seed.
    fState ^= fState >> 12;
    fState ^= fState << 25;
    fState ^= fState >> 27;
    return static_cast<std::uint32_t>((fState * 2685821657736338717ULL) >> 32);
  }

 private:
  std::uint64_t fState;
};

// Saturates to a byte: -5 gives 0, 300 gives 255, and anything in between is kept.
std::uint8_t Clamp(int v) {
  return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Smooth shapes of light and colour with sensor-like noise on top: after JPEG coding it has
// hundreds of thousands of distinct colours, as a camera picture does.
Bytes PhotoLikeRGB(int width, int height) {
  // Interleaved RGB in row-major order. Width is widened before the multiply so that large sizes
  // do not overflow int.
  Bytes rgb(static_cast<std::size_t>(width) * height * 3);
  TNoise noise(0x7111'7e11'2026ULL);
  std::vector<float> colX(static_cast<std::size_t>(width));
  // Column fractions are computed once and reused by every row instead of dividing for each pixel.
  for (int x = 0; x < width; ++x) colX[x] = static_cast<float>(x) / width;
  std::size_t i = 0;
  for (int y = 0; y < height; ++y) {
    const float fy = static_cast<float>(y) / height;
    for (int x = 0; x < width; ++x) {
      const float fx = colX[x];
      const float sky = 0.5f + 0.5f * std::sin(6.0f * fx + 2.0f * fy);
      const float hill = 0.5f + 0.5f * std::cos(9.0f * fy - 3.0f * fx * fx);
      // One draw per pixel feeds all three channels: bits 0-3, 4-7 and 8-11 each give a jitter of
      // -8 to 7 once 8 is subtracted.
      const std::uint32_t n = noise.Next();
      const int jitter = static_cast<int>(n & 15) - 8;
      rgb[i++] = Clamp(static_cast<int>(40 + 160 * sky * fy) + jitter);
      rgb[i++] = Clamp(static_cast<int>(60 + 150 * hill) + static_cast<int>((n >> 4) & 15) - 8);
      rgb[i++] =
          Clamp(static_cast<int>(70 + 170 * (1 - fy) * hill) + static_cast<int>((n >> 8) & 15) - 8);
    }
  }
  return rgb;
}

// Returns false when the file cannot be opened or a write fails, since the stream state is checked
// after writing.
bool WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

void Put16LE(Bytes& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Low half first, so 0x11223344 is written as 44 33 22 11; the big-endian pair below writes 11 22
// 33 44.
void Put32LE(Bytes& b, std::uint32_t v) {
  Put16LE(b, v & 0xFFFF);
  Put16LE(b, v >> 16);
}
void Put16BE(Bytes& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v >> 8));
  b.push_back(static_cast<std::uint8_t>(v));
}
void Put32BE(Bytes& b, std::uint32_t v) {
  Put16BE(b, v >> 16);
  Put16BE(b, v & 0xFFFF);
}

Bytes Ppm(const Bytes& rgb, int width, int height) {
  // A maxval of 255 means one byte per sample, so the raw RGB bytes follow the header directly.
  const std::string header =
      "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  Bytes out(header.begin(), header.end());
  out.insert(out.end(), rgb.begin(), rgb.end());
  return out;
}

// JPEG through libjpeg: components 3 (RGB in) or 4 (CMYK in, Adobe-style inverted ink).
bool WriteJpeg(const std::string& path, const Bytes& pixels, int width, int height, int components,
               bool progressive) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr jerr{};
  // The standard error manager ends the process on libjpeg errors, so this function returns false
  // only when opening or closing the file fails.
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = components;
  // The colour space and component count must be set before jpeg_set_defaults, which picks its
  // defaults from them.
  cinfo.in_color_space = components == 4 ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 90, TRUE);
  // Progression replaces the scan script, so it has to come after the defaults and the quality
  // setting.
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  const std::size_t stride = static_cast<std::size_t>(width) * components;
  while (cinfo.next_scanline < cinfo.image_height) {
    // Each row is taken straight from the caller's buffer at next_scanline times the stride. The
    // const_cast only satisfies libjpeg's non-const row type.
    JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + cinfo.next_scanline * stride);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return std::fclose(file) == 0;
}

// CMYK ink of each RGB pixel, stored inverted (255 = no ink) as Adobe applications write it.
Bytes InvertedCMYK(const Bytes& rgb) {
  Bytes cmyk(rgb.size() / 3 * 4);
  for (std::size_t i = 0, o = 0; i < rgb.size(); i += 3, o += 4) {
    const int r = rgb[i], g = rgb[i + 1], b = rgb[i + 2];
    // K comes from the brightest channel, and each ink is scaled against that channel. Example:
    // RGB (200,100,50) gives k 55 and scale 200, so the inks 0, 127 and 191 are stored as 255, 128
    // and 64, with K stored as 200.
    const int k = 255 - std::max(r, std::max(g, b));
    const int scale = 255 - k;
    // A black pixel has scale 0. Its inks count as 0, which also avoids dividing by zero, so it is
    // stored as 255,255,255 with K stored as 0.
    auto ink = [&](int v) { return scale == 0 ? 0 : (scale - v) * 255 / scale; };
    cmyk[o] = Clamp(255 - ink(r));
    cmyk[o + 1] = Clamp(255 - ink(g));
    cmyk[o + 2] = Clamp(255 - ink(b));
    cmyk[o + 3] = Clamp(255 - k);
  }
  return cmyk;
}

// Little-endian baseline TIFF, chunky 8-bit RGB, no compression, strips of 16 rows.
Bytes UncompressedTiff(const Bytes& rgb, int width, int height) {
  const int rowsPerStrip = 16;
  // Rows are rounded up to whole strips: a height of 100 gives 7 strips, and the last one holds 4
  // rows.
  const int strips = (height + rowsPerStrip - 1) / rowsPerStrip;
  const std::uint32_t stride = static_cast<std::uint32_t>(width) * 3;
  const int entries = 10;
  const std::uint32_t ifdOffset = 8;
  // Layout for a height of 100: the IFD takes 2 + 10*12 + 4 = 126 bytes, so the bits-per-sample
  // values sit at 134, the strip offsets at 140, the byte counts at 168, and pixel data starts at
  // 196.
  const std::uint32_t ifdSize = 2 + entries * 12 + 4;
  const std::uint32_t bitsOffset = ifdOffset + ifdSize;
  const std::uint32_t offsetsOffset = bitsOffset + 6;
  const std::uint32_t countsOffset = offsetsOffset + 4 * strips;
  const std::uint32_t dataOffset = countsOffset + 4 * strips;

  Bytes t = {'I', 'I', 42, 0};
  Put32LE(t, ifdOffset);
  Put16LE(t, entries);
  // A single SHORT fills the first two bytes of the four-byte value field, followed by zero
  // padding. Every other value is written as four bytes; for the three bits-per-sample SHORTs this
  // is an offset, because they do not fit.
  auto entry = [&](unsigned tag, unsigned type, std::uint32_t count, std::uint32_t value) {
    Put16LE(t, tag);
    Put16LE(t, type);
    Put32LE(t, count);
    if (type == 3 && count == 1) {
      Put16LE(t, value);
      Put16LE(t, 0);
    } else {
      Put32LE(t, value);
    }
  };
  // Entries go in ascending tag order, as TIFF requires, and there must be exactly `entries` of
  // them to match the count written above.
  entry(256, 4, 1, static_cast<std::uint32_t>(width));
  entry(257, 4, 1, static_cast<std::uint32_t>(height));
  entry(258, 3, 3, bitsOffset);
  entry(259, 3, 1, 1);
  entry(262, 3, 1, 2);
  entry(273, 4, static_cast<std::uint32_t>(strips), offsetsOffset);
  entry(277, 3, 1, 3);
  entry(278, 4, 1, rowsPerStrip);
  entry(279, 4, static_cast<std::uint32_t>(strips), countsOffset);
  entry(284, 3, 1, 1);
  // A zero next-IFD offset ends the chain. The extra data must then follow in the order the
  // offsets above assumed.
  Put32LE(t, 0);
  for (int i = 0; i < 3; ++i) Put16LE(t, 8);
  for (int s = 0; s < strips; ++s)
    Put32LE(t, dataOffset + static_cast<std::uint32_t>(s) * rowsPerStrip * stride);
  for (int s = 0; s < strips; ++s) {
    const int rows = std::min(rowsPerStrip, height - s * rowsPerStrip);
    Put32LE(t, static_cast<std::uint32_t>(rows) * stride);
  }
  t.insert(t.end(), rgb.begin(), rgb.end());
  return t;
}

// PackBits of one row: literal runs and repeats of up to 128 bytes.
void PackBits(const std::uint8_t* in, int n, Bytes& out) {
  int i = 0;
  while (i < n) {
    int run = 1;
    while (i + run < n && run < 128 && in[i + run] == in[i]) ++run;
    if (run >= 3) {
      // A repeat of n bytes is coded as the byte 257 - n, that is 1 - n as a signed byte: a run of
      // 5 writes 252 and then the value.
      out.push_back(static_cast<std::uint8_t>(257 - run));
      out.push_back(in[i]);
      i += run;
      continue;
    }
    int lit = 0;
    // A literal stops before any three equal bytes so that they become a run, while pairs stay
    // literal. Because run was below 3, lit is at least 1, and its header lit - 1 falls between 0
    // and 127.
    while (i + lit < n && lit < 128) {
      if (i + lit + 2 < n && in[i + lit] == in[i + lit + 1] && in[i + lit] == in[i + lit + 2])
        break;
      ++lit;
    }
    out.push_back(static_cast<std::uint8_t>(lit - 1));
    out.insert(out.end(), in + i, in + i + lit);
    i += lit;
  }
}

// PSD version 1, RGB, 8 bits, no resources or layers, merged image RLE-compressed.
Bytes RlePsd(const Bytes& rgb, int width, int height) {
  Bytes p = {'8', 'B', 'P', 'S'};
  Put16BE(p, 1);
  p.insert(p.end(), 6, 0);
  Put16BE(p, 3);
  Put32BE(p, static_cast<std::uint32_t>(height));
  Put32BE(p, static_cast<std::uint32_t>(width));
  Put16BE(p, 8);
  Put16BE(p, 3);
  Put32BE(p, 0);  // colour mode data
  Put32BE(p, 0);  // image resources
  Put32BE(p, 0);  // layers and masks
  Put16BE(p, 1);  // RLE
  // Every row of channel 0 comes first, then channels 1 and 2. The table lists one 16-bit length
  // per row in that same order, before all the packed data.
  std::vector<std::uint16_t> lengths;
  Bytes packed;
  std::vector<std::uint8_t> plane(static_cast<std::size_t>(width));
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* row = rgb.data() + static_cast<std::size_t>(y) * width * 3;
      for (int x = 0; x < width; ++x) plane[x] = row[3 * x + c];
      const std::size_t before = packed.size();
      PackBits(plane.data(), width, packed);
      // A row at the 30000-pixel limit packs to at most 30000 + 235 headers = 30235 bytes, which
      // fits in 16 bits.
      lengths.push_back(static_cast<std::uint16_t>(packed.size() - before));
    }
  for (const std::uint16_t n : lengths) Put16BE(p, n);
  p.insert(p.end(), packed.begin(), packed.end());
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s OUTDIR WIDTH HEIGHT\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  const int width = std::atoi(argv[2]);
  const int height = std::atoi(argv[3]);
  // atoi gives 0 for text that is not a number, and this check refuses it along with sizes above
  // 30000.
  if (width <= 0 || height <= 0 || width > 30000 || height > 30000) return 2;

  const Bytes rgb = PhotoLikeRGB(width, height);
  // The && chain stops at the first failure, so no later file is written once one fails.
  bool ok = WriteFile(dir + "/photo.ppm", Ppm(rgb, width, height));
  ok = ok && WriteJpeg(dir + "/photo.jpg", rgb, width, height, 3, false);
  ok = ok && WriteJpeg(dir + "/photo-progressive.jpg", rgb, width, height, 3, true);
  ok = ok && WriteJpeg(dir + "/photo-cmyk.jpg", InvertedCMYK(rgb), width, height, 4, false);
  ok = ok && WriteFile(dir + "/photo.tif", UncompressedTiff(rgb, width, height));
  ok = ok && WriteFile(dir + "/photo-rle.psd", RlePsd(rgb, width, height));

  Bytes flat(rgb.size());
  for (std::size_t i = 0; i < flat.size(); i += 3) {
    flat[i] = 90;
    flat[i + 1] = 140;
    flat[i + 2] = 200;
  }
  ok = ok && WriteJpeg(dir + "/flat.jpg", flat, width, height, 3, false);
  // A fixed 16 by 16 mid-grey picture; the WIDTH and HEIGHT arguments do not apply to it.
  const Bytes tiny(16 * 16 * 3, 128);
  ok = ok && WriteJpeg(dir + "/tiny.jpg", tiny, 16, 16, 3, false);
  if (!ok) {
    std::fprintf(stderr, "could not write the inputs into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
