// The roads a file takes through each reader, on bytes in memory: the parameters road, then
// the full-load road followed by the colour count, as the front end and the plugin take them.
// Shared by the fuzz targets and the test that replays the inputs they once failed on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <span>
#include <vector>

#include "formats/exif/exif_block.h"
#include "formats/jpeg/jpeg_reader.h"
#include "formats/psd/psd_reader.h"
#include "formats/tiff/tiff_reader.h"
#include "fuzz/fuzz_common.h"
#include "icc/img_icc.h"
#include "icc/profile_text_encoding.h"

namespace tw::fuzz {

// What one pass of a reader over the bytes works with: the bytes as a file, a buffered view of
// them, a fresh parameters record, the abort flag and a bitmap in the view's location.
struct TRoad {
  TRoad(std::span<const uint8_t> bytes, bool relative, int bufferSize)
      : file(TImgMemStream::View(bytes)), stream(file, relative, bufferSize) {}

  TImgMemStream file;
  TImgBufferedReadStream stream;
  TIOParamsVals params;
  bool aborting = false;
  TProgressRec progress{aborting};
  TImgBitmap bitmap{locTBitmap};
};

inline void JpegRoads(std::span<const uint8_t> bytes) {
  TIOParamsVals shape;  // what the parameters road finds; its size decides the full load
  {
    TRoad road(bytes, false, 8192);
    TJpegReadOptions options;
    options.ParamsOnly = true;
    ReadJpegStream(road.stream, nullptr, &road.bitmap, false, options, road.progress, shape);
  }
  if (!WorthLoading(shape)) return;
  TRoad full(bytes, true, 65536);
  ReadJpegStream(full.stream, nullptr, &full.bitmap, false, TJpegReadOptions{}, full.progress,
                 full.params);
  CountColours(full.bitmap);

  // The colour road: the rows handed to a counting sink instead of the bitmap.
  TRoad colour(bytes, true, 65536);
  TDominantColorSink sink(TDominantColorSink::TThreading::kInline);
  TJpegReadOptions options;
  options.RowSink = &sink;
  ReadJpegStream(colour.stream, nullptr, &colour.bitmap, false, options, colour.progress,
                 colour.params);
  ExpectSameColourAsBitmap(sink, full.bitmap);
}

inline void TiffRoads(std::span<const uint8_t> bytes) {
  TIOParamsVals shape;  // what the parameters road finds; its size decides the full load
  {
    TRoad road(bytes, false, 8192);
    TTIFFReadOptions options;
    options.ParamsOnly = true;
    options.IgnoreAlpha = true;
    int count = 0;
    ReadTIFFStream(&road.bitmap, road.stream, count, &shape, road.progress, options);
  }
  if (!WorthLoading(shape)) return;
  TRoad full(bytes, false, 8192);
  std::unique_ptr<TImgMask> mask;
  int count = 0;
  ReadTIFFStream(&full.bitmap, full.stream, count, &full.params, full.progress, TTIFFReadOptions{},
                 &mask);

  // The colour road: the rows handed to a counting sink instead of the bitmap.
  TRoad colour(bytes, false, 8192);
  TDominantColorSink sink(TDominantColorSink::TThreading::kInline);
  TTIFFReadOptions options;
  options.RowSink = &sink;
  std::unique_ptr<TImgMask> colourMask;
  int colourCount = 0;
  ReadTIFFStream(&colour.bitmap, colour.stream, colourCount, &colour.params, colour.progress,
                 options, &colourMask);
  ExpectSameColourAsBitmap(sink, full.bitmap);
  CountColours(full.bitmap);
}

inline void PsdRoads(std::span<const uint8_t> bytes) {
  TIOParamsVals shape;  // what the parameters road finds; its size decides the full load
  {
    TRoad road(bytes, false, 8192);
    ReadPSDStream(road.stream, nullptr, shape, nullptr, false, road.progress);
  }
  if (!WorthLoading(shape)) return;
  TRoad full(bytes, false, 8192);
  std::vector<std::unique_ptr<TImgLayer>> layers;
  ReadPSDStream(full.file, &full.bitmap, full.params, &layers, false, full.progress);
  CountColours(full.bitmap);
}

// An embedded ICC profile: loading it and taking its texts.
inline void IccRoad(std::span<const uint8_t> bytes) {
  TImgICC profile;
  profile.LoadFromBuffer(bytes.data(), bytes.size());
  // The host receives the texts through a UTF-8 to UTF-16 conversion that must lose nothing.
  if (!IsValidUtf8(profile.Description()) || !IsValidUtf8(profile.Copyright())) std::abort();
  (void)profile.IsValid();
}

// The EXIF block of a JPEG APP1 marker: the bytes are taken as what follows its identifier.
inline void ExifRoad(std::span<const uint8_t> bytes) {
  std::vector<uint8_t> payload = {'E', 'x', 'i', 'f', 0, 0};
  payload.insert(payload.end(), bytes.begin(), bytes.end());
  TIOParamsVals params;
  ReadExifBlock(payload.data(), payload.size(), params);
}

// Runs one road the way the front end does: failures of the outside world (zlib, memory)
// arrive as exceptions and mean "not read".
template <typename Road>
void RunRoad(Road road, std::span<const uint8_t> bytes) {
  try {
    road(bytes);
  } catch (const std::exception&) {
  }
}

}  // namespace tw::fuzz
