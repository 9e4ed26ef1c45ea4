// The roads a file takes through each reader, on bytes in memory: the parameters road, then
// the full-load road followed by the colour count, as the front end and the plugin take them.
// Shared by the fuzz targets and the test that replays the inputs they once failed on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <vector>

#include "formats/jpeg/jpeg_reader.h"
#include "formats/psd/psd_reader.h"
#include "formats/tiff/tiff_reader.h"
#include "fuzz/fuzz_common.h"
#include "icc/img_icc.h"

namespace tw::fuzz {

inline void JpegRoads(std::span<const uint8_t> bytes) {
  TIOParamsVals shape;  // what the parameters road finds; its size decides the full load
  {
    TImgMemStream file = TImgMemStream::View(bytes);
    TImgBufferedReadStream stream(file, false, 8192);
    bool aborting = false;
    TProgressRec progress(aborting);
    TJpegReadOptions options;
    options.ParamsOnly = true;
    TImgBitmap bitmap(locMemory);
    ReadJpegStream(stream, nullptr, &bitmap, false, options, progress, shape);
  }
  if (!WorthLoading(shape)) return;
  {
    TImgMemStream file = TImgMemStream::View(bytes);
    TImgBufferedReadStream stream(file, true, 65536);
    TIOParamsVals params;
    bool aborting = false;
    TProgressRec progress(aborting);
    TImgBitmap bitmap(locTBitmap);
    ReadJpegStream(stream, nullptr, &bitmap, false, TJpegReadOptions{}, progress, params);
    CountColours(bitmap);

    // The colour road: the rows handed to a counting sink instead of the bitmap.
    TImgMemStream again = TImgMemStream::View(bytes);
    TImgBufferedReadStream streamAgain(again, true, 65536);
    TIOParamsVals paramsAgain;
    bool abortingAgain = false;
    TProgressRec progressAgain(abortingAgain);
    TImgBitmap unused(locTBitmap);
    TDominantColorSink sink(TDominantColorSink::TThreading::kInline);
    TJpegReadOptions options;
    options.RowSink = &sink;
    ReadJpegStream(streamAgain, nullptr, &unused, false, options, progressAgain, paramsAgain);
    ExpectSameColourAsBitmap(sink, bitmap);
  }
}

inline void TiffRoads(std::span<const uint8_t> bytes) {
  TIOParamsVals shape;  // what the parameters road finds; its size decides the full load
  {
    TImgMemStream file = TImgMemStream::View(bytes);
    TImgBufferedReadStream stream(file, false, 8192);
    bool aborting = false;
    TProgressRec progress(aborting);
    TImgBitmap bitmap(locMemory);
    TTIFFReadOptions options;
    options.ParamsOnly = true;
    options.IgnoreAlpha = true;
    int count = 0;
    ReadTIFFStream(&bitmap, stream, count, &shape, progress, options);
  }
  if (!WorthLoading(shape)) return;
  {
    TImgMemStream file = TImgMemStream::View(bytes);
    TImgBufferedReadStream stream(file, false, 8192);
    TIOParamsVals params;
    bool aborting = false;
    TProgressRec progress(aborting);
    TImgBitmap bitmap(locTBitmap);
    std::unique_ptr<TImgMask> mask;
    int count = 0;
    ReadTIFFStream(&bitmap, stream, count, &params, progress, TTIFFReadOptions{}, &mask);

    // The colour road: the rows handed to a counting sink instead of the bitmap.
    TImgMemStream again = TImgMemStream::View(bytes);
    TImgBufferedReadStream streamAgain(again, false, 8192);
    TIOParamsVals paramsAgain;
    bool abortingAgain = false;
    TProgressRec progressAgain(abortingAgain);
    TImgBitmap unused(locTBitmap);
    std::unique_ptr<TImgMask> maskAgain;
    TDominantColorSink sink(TDominantColorSink::TThreading::kInline);
    TTIFFReadOptions options;
    options.RowSink = &sink;
    int countAgain = 0;
    ReadTIFFStream(&unused, streamAgain, countAgain, &paramsAgain, progressAgain, options,
                   &maskAgain);
    ExpectSameColourAsBitmap(sink, bitmap);
    CountColours(bitmap);
  }
}

inline void PsdRoads(std::span<const uint8_t> bytes) {
  TIOParamsVals shape;  // what the parameters road finds; its size decides the full load
  {
    TImgMemStream file = TImgMemStream::View(bytes);
    TImgBufferedReadStream stream(file, false, 8192);
    bool aborting = false;
    TProgressRec progress(aborting);
    ReadPSDStream(stream, nullptr, shape, nullptr, false, progress);
  }
  if (!WorthLoading(shape)) return;
  {
    TImgMemStream file = TImgMemStream::View(bytes);
    TIOParamsVals params;
    bool aborting = false;
    TProgressRec progress(aborting);
    TImgBitmap bitmap(locTBitmap);
    std::vector<std::unique_ptr<TImgLayer>> layers;
    ReadPSDStream(file, &bitmap, params, &layers, false, progress);
    CountColours(bitmap);
  }
}

// An embedded ICC profile: loading it and taking its texts.
inline void IccRoad(std::span<const uint8_t> bytes) {
  TImgICC profile;
  profile.LoadFromBuffer(bytes.data(), bytes.size());
  volatile size_t sink = profile.Description().size() + profile.Copyright().size();
  (void)sink;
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
