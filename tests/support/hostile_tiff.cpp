#include "support/hostile_tiff.h"

#include <zlib.h>

#include <algorithm>
#include <utility>

#include "support/tiff_builder.h"

namespace tw::test {

namespace {

constexpr uint16_t kShort = 3;
constexpr uint16_t kLong = 4;
constexpr uint16_t kSRational = 10;

constexpr uint16_t kImageWidth = 256;
constexpr uint16_t kImageLength = 257;
constexpr uint16_t kBitsPerSample = 258;
constexpr uint16_t kCompression = 259;
constexpr uint16_t kPhotometric = 262;
constexpr uint16_t kStripOffsets = 273;
constexpr uint16_t kSamplesPerPixel = 277;
constexpr uint16_t kRowsPerStrip = 278;
constexpr uint16_t kStripByteCounts = 279;
constexpr uint16_t kT4Options = 292;
constexpr uint16_t kTileWidth = 322;
constexpr uint16_t kTileLength = 323;
constexpr uint16_t kTileOffsets = 324;
constexpr uint16_t kTileByteCounts = 325;

constexpr uint16_t kNone = 1;
constexpr uint16_t kModifiedHuffman = 2;
constexpr uint16_t kFaxT4 = 3;
constexpr uint16_t kFaxT6 = 4;
constexpr uint16_t kLZW = 5;
constexpr uint16_t kJpeg = 7;
constexpr uint16_t kDeflate = 8;
constexpr uint16_t kPackBits = 32773;

// The tags every picture here starts from: size, depth, compression, colour.
TTiffIfd Picture(uint32_t width, uint32_t height, uint32_t bits, uint32_t samples,
                 uint16_t compression) {
  TTiffIfd ifd;
  ifd.Long(kImageWidth, width).Long(kImageLength, height);
  ifd.Add(kBitsPerSample, kShort, std::vector<uint32_t>(samples, bits));
  ifd.Short(kCompression, compression).Short(kPhotometric, samples >= 3 ? 2 : 1);
  ifd.Short(kSamplesPerPixel, samples);
  return ifd;
}

std::vector<uint8_t> Build(const TTiffIfd& ifd) {
  return TTiffBuilder().Add(ifd).Build();
}

THostileTiff Make(std::string name, std::string description, const TTiffIfd& ifd, int width,
                  int height) {
  return THostileTiff{std::move(name), std::move(description), Build(ifd), width, height};
}

// One small strip under a claim of width x height: what each compression can be asked for.
THostileTiff TinyStrip(std::string name, uint16_t compression, uint32_t bits, uint32_t samples,
                       std::vector<uint8_t> strip) {
  constexpr uint32_t kSide = 65535;
  TTiffIfd ifd = Picture(kSide, kSide, bits, samples, compression);
  ifd.Long(kRowsPerStrip, kSide).Strips({std::move(strip)});
  return Make(std::move(name),
              "65535 x 65535 claimed by one strip of a few bytes: the bitmap and the decode "
              "would cost gigabytes",
              ifd, kSide, kSide);
}

std::vector<THostileTiff> PastTheEnd() {
  std::vector<THostileTiff> set;
  TTiffIfd ifd = Picture(2147483647, 48, 8, 3, kNone);
  ifd.Long(kRowsPerStrip, 48).Long(kStripOffsets, 0xFFFFFF00).Long(kStripByteCounts, 4096);
  set.push_back(Make("width-2^31-strip-past-end",
                     "2147483647 x 48 RGB whose only strip lies past the end of the file", ifd,
                     2147483647, 48));

  TTiffIfd deep = Picture(1u << 30, 2, 134, 1, kNone);
  deep.Long(kRowsPerStrip, 2).Strips({std::vector<uint8_t>(16, 0x55)});
  set.push_back(Make("width-2^30-134-bit-samples",
                     "2^30 x 2 with 134 bits per sample: rows of 18 GB from 16 bytes", deep,
                     1 << 30, 2));
  return set;
}

std::vector<THostileTiff> OneStripPerCompression() {
  std::vector<THostileTiff> set;
  set.push_back(TinyStrip("65535^2-uncompressed", kNone, 8, 3, std::vector<uint8_t>(64, 0x80)));
  // 64 bytes of PackBits: 32 runs of 128 bytes each.
  std::vector<uint8_t> packBits;
  for (int i = 0; i < 32; ++i) packBits.insert(packBits.end(), {0x81, 0x40});
  set.push_back(TinyStrip("65535^2-packbits", kPackBits, 8, 3, packBits));
  set.push_back(TinyStrip("65535^2-deflate", kDeflate, 8, 3,
                          DeflateBytes(std::vector<uint8_t>(1 << 16, 0x20))));
  // LZW: clear code, then codes that each repeat the string before (9-bit codes).
  set.push_back(TinyStrip("65535^2-lzw", kLZW, 8, 3, std::vector<uint8_t>(64, 0x80)));
  set.push_back(TinyStrip("65535^2-jpeg", kJpeg, 8, 3, std::vector<uint8_t>(64, 0xFF)));
  // Fax: all-ones bytes are the shortest codes there are.
  for (const auto& [name, compression] :
       std::vector<std::pair<std::string, uint16_t>>{{"65535^2-fax-mh", kModifiedHuffman},
                                                     {"65535^2-fax-t4", kFaxT4},
                                                     {"65535^2-fax-t6", kFaxT6}})
    set.push_back(TinyStrip(name, compression, 1, 1, std::vector<uint8_t>(64, 0xFF)));
  // Two-dimensional T.4 rows take a bit each: the claim needs 8 KB, not 64 bytes.
  TTiffIfd t4 = Picture(65535, 65535, 1, 1, kFaxT4);
  t4.Long(kT4Options, 1).Long(kRowsPerStrip, 65535).Strips({std::vector<uint8_t>(64, 0xFF)});
  set.push_back(Make("65535^2-fax-t4-2d", "two-dimensional T.4: a bit a row at the least", t4,
                     65535, 65535));
  return set;
}

std::vector<THostileTiff> WrongSizeTags() {
  std::vector<THostileTiff> set;
  const std::vector<uint8_t> strip(12, 0x40);  // 2 x 2 RGB
  {
    // An invalid type (0) and a count of 2^31, the value word read as a length.
    TTiffIfd ifd;
    ifd.Long(kImageWidth, 2).Entry(kImageLength, 0, 0x80000000u, 542121984u);
    ifd.Add(kBitsPerSample, kShort, {8, 8, 8}).Short(kCompression, kNone);
    ifd.Short(kPhotometric, 2).Short(kSamplesPerPixel, 3).Long(kRowsPerStrip, 2).Strips({strip});
    set.push_back(Make("image-length-invalid-type",
                       "ImageLength of an invalid type and count 2^31, once read as 542121984",
                       ifd, 2, 0));
    set.back().ParametersRead = false;
  }
  {
    // SRATIONAL: the value word is the offset of the fraction, once read as the width.
    TTiffIfd ifd;
    ifd.Entry(kImageWidth, kSRational, 1, 10289152u).Long(kImageLength, 2);
    ifd.Add(kBitsPerSample, kShort, {8, 8, 8}).Short(kCompression, kNone);
    ifd.Short(kPhotometric, 2).Short(kSamplesPerPixel, 3).Long(kRowsPerStrip, 2).Strips({strip});
    set.push_back(Make("image-width-srational",
                       "ImageWidth typed SRATIONAL, once read as 10289152", ifd, 0, 2));
    set.back().ParametersRead = false;
  }
  return set;
}

// A file whose offset table (offsetsTag) points every one of its entries at one stream,
// written after everything else. The tables' size does not depend on the offset they hold,
// so a first build tells where the stream will lie.
std::vector<uint8_t> WithSharedStream(const TTiffIfd& ifd, uint16_t offsetsTag,
                                      uint16_t countsTag, uint32_t entries,
                                      const std::vector<uint8_t>& stream) {
  const auto build = [&](uint32_t offset) {
    TTiffIfd copy = ifd;
    copy.Add(offsetsTag, kLong, std::vector<uint32_t>(entries, offset));
    copy.Add(countsTag, kLong, std::vector<uint32_t>(entries, static_cast<uint32_t>(stream.size())));
    return TTiffBuilder().Add(copy).Build();
  };
  const auto streamOffset = static_cast<uint32_t>(build(0).size());
  std::vector<uint8_t> file = build(streamOffset);
  file.insert(file.end(), stream.begin(), stream.end());
  return file;
}

// Deflate pictures whose strips or tiles all point at one stream of a strip's or tile's
// worth: unless the stream's bytes count once, each strip or tile inflates it again.
std::vector<THostileTiff> SharedStreams() {
  std::vector<THostileTiff> set;
  {
    constexpr uint32_t kSide = 60000;
    constexpr uint32_t kTile = 512;
    constexpr uint32_t kAcross = (kSide + kTile - 1) / kTile;
    TTiffIfd ifd = Picture(kSide, kSide, 8, 3, kDeflate);
    ifd.Long(kTileWidth, kTile).Long(kTileLength, kTile);
    const std::vector<uint8_t> stream = DeflateBytes(std::vector<uint8_t>(kTile * kTile * 3, 7));
    set.push_back(THostileTiff{
        "60000^2-tiles-share-one-stream",
        "60000 x 60000 Deflate in 512 x 512 tiles, every tile the same stream",
        WithSharedStream(ifd, kTileOffsets, kTileByteCounts, kAcross * kAcross, stream),
        static_cast<int>(kSide), static_cast<int>(kSide)});
  }
  {
    constexpr uint32_t kSide = 30000;
    constexpr uint32_t kRows = 32;
    constexpr uint32_t kStrips = (kSide + kRows - 1) / kRows;
    TTiffIfd ifd = Picture(kSide, kSide, 8, 3, kDeflate);
    ifd.Long(kRowsPerStrip, kRows);
    const std::vector<uint8_t> stream =
        DeflateBytes(std::vector<uint8_t>(size_t{kSide} * 3 * kRows, 7));
    set.push_back(THostileTiff{
        "30000^2-strips-share-one-stream",
        "30000 x 30000 Deflate in strips of 32 rows, every strip the same stream",
        WithSharedStream(ifd, kStripOffsets, kStripByteCounts, kStrips, stream),
        static_cast<int>(kSide), static_cast<int>(kSide)});
  }
  return set;
}

}  // namespace

std::vector<uint8_t> DeflateBytes(const std::vector<uint8_t>& bytes) {
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::vector<uint8_t> out(size);
  if (compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), 9) != Z_OK)
    return {};
  out.resize(size);
  return out;
}

std::vector<THostileTiff> HostileTiffs() {
  std::vector<THostileTiff> set;
  for (auto part : {PastTheEnd(), OneStripPerCompression(), WrongSizeTags(), SharedStreams()})
    for (THostileTiff& file : part) set.push_back(std::move(file));
  return set;
}

std::vector<uint8_t> HonestDeflateTiff(int width, int height, int rowsPerStrip) {
  const auto w = static_cast<uint32_t>(width);
  const auto h = static_cast<uint32_t>(height);
  const auto rows = static_cast<uint32_t>(rowsPerStrip);
  TTiffIfd ifd = Picture(w, h, 8, 3, kDeflate);
  ifd.Long(kRowsPerStrip, rows);
  std::vector<std::vector<uint8_t>> strips;
  for (uint32_t y = 0; y < h; y += rows) {
    const uint32_t stripRows = std::min(rows, h - y);
    strips.push_back(DeflateBytes(std::vector<uint8_t>(size_t{w} * 3 * stripRows, 7)));
  }
  ifd.Strips(std::move(strips));
  return TTiffBuilder().Add(ifd).Build();
}

}  // namespace tw::test
