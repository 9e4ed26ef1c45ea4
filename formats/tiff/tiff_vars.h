// The reader state of one TIFF image: the values of the image directory's tags that drive
// pixel decoding, filled by the tag pass and read by strip, tile and JPEG decoding.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/tiff/tiff_values.h"
#include "imageio/bitmap.h"
#include "imageio/mask.h"
#include "imageio/params.h"
#include "imageio/row_sink.h"

namespace tw {

// One transfer-function entry: 16-bit red, green and blue.
struct TTIFFColor {
  uint16_t R = 0;
  uint16_t G = 0;
  uint16_t B = 0;
};
using TTIFFRGBArray = std::array<TTIFFColor, 8>;

// At most this many ExtraSamples values are kept.
inline constexpr int kTIFFMaxExtraSamples = 10;

struct TTIFFVars {
  int32_t ImageWidth = 0;   // 256, or the tile width when a single tile is read
  int32_t ImageHeight = 0;  // 257, or the tile length when a single tile is read
  int32_t SamplesPerPixel = 1;
  int32_t BitsPerSample = 1;
  int32_t RowsPerStrip = 0;  // limited to ImageHeight; ImageHeight when absent
  int32_t TileWidth = -1;
  int32_t TileLength = -1;
  uint16_t PhotometricInterpretation = tiffphotometric::kRGB;
  uint16_t PlanarConfiguration = 1;
  uint16_t Orientation = 1;
  uint16_t Compression = tiffcompression::kNone;
  // Offsets are relative to the directory's base; counts are the vectors' sizes.
  std::vector<uint32_t> StripOffsets;
  std::vector<uint32_t> StripByteCounts;
  std::vector<uint32_t> TileOffsets;
  std::vector<uint32_t> TileByteCounts;
  std::vector<TRGB> ColorMap;                // 2^BitsPerSample entries or none
  std::vector<TTIFFColor> TransferFunction;  // read, not applied to pixels
  int32_t ResolutionUnit = 2;
  double XResolution = 0;  // the global default resolution when absent
  double YResolution = 0;
  int32_t Predictor = 1;
  std::vector<uint8_t> JPEGTables;
  int32_t T4Options = 0;
  int32_t T6Options = 0;
  int32_t FillOrder = 1;  // 1 or 2
  double XPosition = 0;
  double YPosition = 0;
  std::string DocumentName;
  std::string ImageDescription;
  std::string PageName;
  int32_t PageNumber = 0;
  int32_t PageCount = 0;
  std::string Software;
  int32_t InkSet = 1;
  int32_t NumberOfInks = 4;
  std::array<int32_t, 8> DotRange{};
  std::string Artist;
  std::array<int32_t, 2> YCbCrSubSampling{2, 2};
  int32_t JPEGProc = 0;
  int32_t JPEGInterchangeFormat = 0;
  int32_t JPEGInterchangeFormatLength = 0;
  int32_t JPEGRestartInterval = 0;
  std::array<int32_t, 7> JPEGLosslessPredictors{};
  std::array<int32_t, 7> JPEGPointTransforms{};
  std::array<int32_t, 7> JPEGQTables{};
  std::array<int32_t, 7> JPEGDCTables{};
  std::array<int32_t, 7> JPEGACTables{};
  TTIFFLZWDecompFunc LZWDecompFunc = nullptr;  // chosen by the decode step when Compression is LZW
  bool intel = true;                           // the file is little-endian
  TIOParamsVals* RefParams = nullptr;          // unowned: the caller's parameters record
  TImgMask* AlphaChannel = nullptr;            // unowned: the alpha mask being filled
  bool IgnoreAlpha = false;                    // also set when no mask exists
  TRowSink* RowSink = nullptr;    // unowned: where rows go instead of the bitmap, when they may
  int32_t ExtraSamples = 0;       // 338, first value
  int32_t ExtraSamplesCount = 0;  // count of 338, at most kTIFFMaxExtraSamples
  std::array<int32_t, kTIFFMaxExtraSamples> ExtraSamplesVal{};

  int StripOffsets_Num() const { return static_cast<int>(StripOffsets.size()); }
  int StripByteCounts_Num() const { return static_cast<int>(StripByteCounts.size()); }
  int TileOffsets_Num() const { return static_cast<int>(TileOffsets.size()); }
  int TileByteCounts_Num() const { return static_cast<int>(TileByteCounts.size()); }
  int ColorMap_Num() const { return static_cast<int>(ColorMap.size()); }
  int Transferfunction_Num() const { return static_cast<int>(TransferFunction.size()); }
  int JPEGTablesSize() const { return static_cast<int>(JPEGTables.size()); }
};

}  // namespace tw
