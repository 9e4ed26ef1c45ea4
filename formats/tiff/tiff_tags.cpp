/*
 * Turns the tags of one TIFF image directory into a TTIFFVars record, then copies them into the
 * parameters record together with the IPTC, XMP, annotation and ICC blocks. ReadTIFFVars must run
 * before WriteTIFFParams, and inside it the order matters: SamplesPerPixel comes before
 * BitsPerSample, which checks its count against it. BitsPerSample comes before the colour map and
 * transfer function, whose size it sets, and the image height before RowsPerStrip, which it caps.
 * Absent or oddly formed tags fall back to defaults. The only failure is a BitsPerSample tag whose
 * values disagree or cannot be read.
 */
#include "formats/tiff/tiff_tags.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <functional>

#include "formats/tiff/tiff_tag_ids.h"
#include "icc/img_icc.h"
#include "imageio/global_settings.h"

namespace tw {

namespace {

using namespace tifftag;

// Colour maps and transfer functions hold 2^BitsPerSample entries; no palette is deeper.
constexpr int kMaxTableBits = 16;

// A 32-bit field as the file holds it (values above 2^31 wrap as they would in 32 bits).
int32_t Int32(int64_t value) {
  // Example: 4294967295 becomes -1 and 3000000000 becomes -1294967296; values past 32 bits lose
  // their upper bits first.
  return static_cast<int32_t>(static_cast<uint32_t>(value));
}

// An image dimension: values that do not fit a positive 32-bit integer count as missing.
int32_t Dimension(int64_t value) {
  // Example: -1 and 2147483648 both give 0. The reader later reports a zero size as a damaged
  // picture unless a thumbnail is read.
  return value >= 0 && value <= INT32_MAX ? static_cast<int32_t>(value) : 0;
}

// The entry of tag, or none.
const TTIFFDirEntry* EntryOf(const TIFFDirectory& dir, uint16_t tag) {
  // FindTag gives a negative index when the tag is absent.
  const int index = FindTag(dir, tag);
  return index < 0 ? nullptr : &dir.Entries[static_cast<size_t>(index)];
}

// A size tag (dimensions, strip rows) holds one SHORT or LONG; in any other form it is damaged
// and counts as absent.
int64_t SizeValue(const TIFFDirectory& dir, uint16_t tag, int64_t defaultValue) {
  const TTIFFDirEntry* entry = EntryOf(dir, tag);
  // Example: a width stored as two LONGs or as a RATIONAL yields the default, not its first value.
  if (entry == nullptr || entry->Count != 1 ||
      (entry->FieldType != ttSHORT && entry->FieldType != ttLONG))
    return defaultValue;
  return GetInteger(dir, tag, defaultValue);
}


// Strip and tile offsets and byte counts are SHORT or LONG arrays; none otherwise.
void ReadOffsetTable(const TIFFDirectory& dir, uint16_t tag, std::vector<uint32_t>& values) {
  const TTIFFDirEntry* entry = EntryOf(dir, tag);
  // Any other type leaves the table empty rather than reading values of another kind.
  if (entry == nullptr || (entry->FieldType != ttSHORT && entry->FieldType != ttLONG)) {
    values.clear();
    return;
  }
  GetIntegerArray(dir, tag, values);
}

int32_t Integer(const TIFFDirectory& dir, uint16_t tag, int64_t defaultValue) {
  return Int32(GetInteger(dir, tag, defaultValue));
}

int32_t Indexed(const TIFFDirectory& dir, uint16_t tag, uint32_t index, int64_t defaultValue) {
  return Int32(GetIntegerIndexed(dir, tag, index, defaultValue));
}

// All values of BitsPerSample must agree; false when they differ (or cannot be read).
bool ReadBitsPerSample(const TIFFDirectory& dir, TTIFFVars& vars) {
  const TTIFFDirEntry* entry = EntryOf(dir, kBitsPerSample);
  if (entry == nullptr || entry->FieldType != ttSHORT || entry->Count == 0) {
    vars.BitsPerSample = 1;  // absent, or in a form no writer uses
    return true;
  }
  if (entry->Count == 1) {
    // A single value is taken as the depth of every sample.
    vars.BitsPerSample = Integer(dir, kBitsPerSample, 1);
    return true;
  }
  std::vector<uint32_t> values;
  // A result of 0 from the array read counts as unreadable and fails the directory.
  if (GetIntegerArray(dir, kBitsPerSample, values) == 0) return false;
  // Values that disagree make the image unreadable, whatever their count.
  if (std::adjacent_find(values.begin(), values.end(), std::not_equal_to<>()) != values.end())
    return false;
  // One value per sample, or the depth is unknown and taken as absent.
  const bool onePerSample = entry->Count == static_cast<uint32_t>(std::max(vars.SamplesPerPixel, 1));
  // Example: SamplesPerPixel 3 with {8,8,8} gives 8, while {8,8} gives 1. A SamplesPerPixel of 0
  // is compared as 1.
  vars.BitsPerSample = onePerSample ? Int32(values.back()) : 1;
  return true;
}

// The values of a table tag (colour map, transfer function): value i or 0 past the count.
std::vector<uint32_t> TableValues(const TIFFDirectory& dir, uint16_t tag, size_t wanted) {
  std::vector<uint32_t> values;
  GetIntegerArray(dir, tag, values);
  // Short tables are padded with zeros and longer ones are cut, so callers can index every wanted
  // slot.
  values.resize(wanted, 0);
  return values;
}

// 2^BitsPerSample, or 0 when the depth cannot have a table.
size_t TableEntries(int32_t bitsPerSample) {
  // Example: 8 bits give 256 entries. 0 or 17 bits give 0, so no table is read and the shift stays
  // within 16 bits.
  if (bitsPerSample < 1 || bitsPerSample > kMaxTableBits) return 0;
  return size_t{1} << bitsPerSample;
}

void ReadColorMap(const TIFFDirectory& dir, TTIFFVars& vars) {
  const size_t entries = TableEntries(vars.BitsPerSample);
  // An absent tag or a depth without a table leaves ColorMap empty.
  if (FindTag(dir, kColorMap) < 0 || entries == 0) return;
  const auto values = TableValues(dir, kColorMap, 3 * entries);
  // Some writers store 8-bit values in the 16-bit slots: keep them when all are below 256.
  const bool eightBit =
      std::all_of(values.begin(), values.end(), [](uint32_t v) { return v < 256; });
  const auto component = [&](size_t i) {
    return static_cast<uint8_t>(eightBit ? values[i] : (values[i] >> 8) & 0xFF);
  };
  vars.ColorMap.resize(entries);
  for (size_t i = 0; i < entries; ++i) {
    vars.ColorMap[i].r = component(i);
    vars.ColorMap[i].g = component(entries + i);
    vars.ColorMap[i].b = component(2 * entries + i);
  }
}

void ReadTransferFunction(const TIFFDirectory& dir, TTIFFVars& vars) {
  const size_t entries = TableEntries(vars.BitsPerSample);
  if (FindTag(dir, kTransferFunction) < 0 || entries == 0) return;
  // Three values per entry; missing ones read as 0 through the padding.
  const auto values = TableValues(dir, kTransferFunction, 3 * entries);
  vars.TransferFunction.resize(entries);
  for (size_t i = 0; i < entries; ++i) {
    vars.TransferFunction[i].R = static_cast<uint16_t>(values[3 * i]);
    vars.TransferFunction[i].G = static_cast<uint16_t>(values[3 * i + 1]);
    vars.TransferFunction[i].B = static_cast<uint16_t>(values[3 * i + 2]);
  }
}

void ReadJPEGFields(const TIFFDirectory& dir, TTIFFVars& vars) {
  // Each JPEG field is 0 when absent.
  vars.JPEGProc = Integer(dir, kJPEGProc, 0);
  vars.JPEGInterchangeFormat = Integer(dir, kJPEGInterchangeFormat, 0);
  vars.JPEGInterchangeFormatLength = Integer(dir, kJPEGInterchangeFormatLength, 0);
  vars.JPEGRestartInterval = Integer(dir, kJPEGRestartInterval, 0);
  // At most 7 components are read, and a negative sample count reads none.
  const int components = std::clamp(vars.SamplesPerPixel, 0, 7);
  for (int i = 0; i < components; ++i) {
    const auto index = static_cast<uint32_t>(i);
    const auto at = static_cast<size_t>(i);
    vars.JPEGLosslessPredictors[at] = Indexed(dir, kJPEGLosslessPredictors, index, 0);
    vars.JPEGPointTransforms[at] = Indexed(dir, kJPEGPointTransforms, index, 0);
    vars.JPEGQTables[at] = Indexed(dir, kJPEGQTables, index, 0);
    vars.JPEGDCTables[at] = Indexed(dir, kJPEGDCTables, index, 0);
    vars.JPEGACTables[at] = Indexed(dir, kJPEGACTables, index, 0);
  }
}

void ReadRemainingVars(const TIFFDirectory& dir, TTIFFVars& vars) {
  // Example: height 100 with RowsPerStrip 4294967295, or with no RowsPerStrip tag, gives 100; a
  // LONG of 16 gives 16.
  vars.RowsPerStrip = static_cast<int32_t>(
      std::min<int64_t>(SizeValue(dir, kRowsPerStrip, vars.ImageHeight), vars.ImageHeight));
  // Zero or negative means one strip covering the whole image.
  if (vars.RowsPerStrip <= 0) vars.RowsPerStrip = vars.ImageHeight;
  vars.PhotometricInterpretation =
      static_cast<uint16_t>(GetInteger(dir, kPhotometricInterpretation, 2));
  vars.PlanarConfiguration = static_cast<uint16_t>(GetInteger(dir, kPlanarConfiguration, 1));
  vars.Orientation = static_cast<uint16_t>(GetInteger(dir, kOrientation, 1));
  vars.Compression = static_cast<uint16_t>(GetInteger(dir, kCompression, 1));
  ReadOffsetTable(dir, kStripOffsets, vars.StripOffsets);
  ReadOffsetTable(dir, kStripByteCounts, vars.StripByteCounts);
  ReadOffsetTable(dir, kTileOffsets, vars.TileOffsets);
  ReadOffsetTable(dir, kTileByteCounts, vars.TileByteCounts);
  ReadColorMap(dir, vars);
  ReadTransferFunction(dir, vars);
  // 2 by default; only 3 changes the later scaling.
  vars.ResolutionUnit = Integer(dir, kResolutionUnit, 2);
  vars.XResolution = GetRational(dir, kXResolution, ImgGlobalSettings().DefaultDPIX);
  vars.YResolution = GetRational(dir, kYResolution, ImgGlobalSettings().DefaultDPIY);
  vars.Predictor = Integer(dir, kPredictor, 1);
  vars.JPEGTables = GetRawData(dir, kJPEGTables);
  vars.T4Options = Integer(dir, kT4Options, 0);
  vars.T6Options = Integer(dir, kT6Options, 0);
  vars.FillOrder = Integer(dir, kFillOrder, 1);
  if (vars.FillOrder != 1 && vars.FillOrder != 2) vars.FillOrder = 1;
  vars.XPosition = GetRational(dir, kXPosition, 0.0);
  vars.YPosition = GetRational(dir, kYPosition, 0.0);
  vars.DocumentName = GetString(dir, kDocumentName, true);
  vars.ImageDescription = GetString(dir, kImageDescription, true);
  vars.PageName = GetString(dir, kPageName, true);
  // PageNumber holds the page index first and the page count second.
  vars.PageNumber = Indexed(dir, kPageNumber, 0, 0);
  vars.PageCount = Indexed(dir, kPageNumber, 1, 0);
  vars.Software = GetString(dir, kSoftware, true);
  vars.InkSet = Integer(dir, kInkSet, 1);
  vars.NumberOfInks = Integer(dir, kNumberOfInks, 4);
  // Each DotRange slot is read by index, and is 0 where the tag has fewer values.
  for (uint32_t i = 0; i < vars.DotRange.size(); ++i)
    vars.DotRange[i] = Indexed(dir, kDotRange, i, 0);
  vars.Artist = GetString(dir, kArtist, true);
  for (uint32_t i = 0; i < 2; ++i) {
    vars.YCbCrSubSampling[i] = Indexed(dir, kYCbCrSubSampling, i, 2);
    if (vars.YCbCrSubSampling[i] == 0) vars.YCbCrSubSampling[i] = 2;
  }
  ReadJPEGFields(dir, vars);
  vars.ExtraSamples = Indexed(dir, kExtraSamples, 0, 0);
  // The count is capped at kTIFFMaxExtraSamples so the loop stays inside ExtraSamplesVal.
  vars.ExtraSamplesCount =
      static_cast<int32_t>(std::min<uint32_t>(TagLength(dir, kExtraSamples), kTIFFMaxExtraSamples));
  for (int i = 0; i < vars.ExtraSamplesCount; ++i)
    vars.ExtraSamplesVal[static_cast<size_t>(i)] =
        Indexed(dir, kExtraSamples, static_cast<uint32_t>(i), 0);
}

// A bilevel image mislabelled as RGB is white-is-zero for the uncompressed and fax forms.
void CorrectBilevelPhotometric(TTIFFVars& vars) {
  // Example: one 1-bit sample with compression 3 and interpretation 2 becomes 0; with compression
  // 5 it stays 2.
  if (vars.SamplesPerPixel == 1 && vars.BitsPerSample == 1 && vars.Compression >= 1 &&
      vars.Compression <= 4 && vars.PhotometricInterpretation == 2)
    vars.PhotometricInterpretation = 0;
}

TIOTIFFCompression CompressionOf(const TTIFFVars& vars) {
  switch (vars.Compression) {
    case 1:
      return ioTIFF_UNCOMPRESSED;
    case 2:
      return ioTIFF_CCITT1D;
    case 3:
      return (vars.T4Options & 1) ? ioTIFF_G3FAX2D : ioTIFF_G3FAX1D;
    case 4:
      return ioTIFF_G4FAX;
    case 5:
      return ioTIFF_LZW;
    case 6:
      return ioTIFF_OLDJPEG;
    case 7:
      return ioTIFF_JPEG;
    case 8:
      return ioTIFF_DEFLATE;
    case 32773:
      return ioTIFF_PACKBITS;
    case 32946:
      return ioTIFF_ZIP;
    default:
      return ioTIFF_UNKNOWN;
  }
}

void WritePhotometric(const TTIFFVars& vars, TIOParamsVals& params) {
  // Indexed by the tag value, so the order must follow values 0 to 6. Value 7 has no entry and 8
  // is handled apart.
  static constexpr TIOTIFFPhotometInterpret kByValue[] = {
      ioTIFF_WHITEISZERO, ioTIFF_BLACKISZERO, ioTIFF_RGB,  ioTIFF_RGBPALETTE,
      ioTIFF_TRANSPMASK,  ioTIFF_CMYK,        ioTIFF_YCBCR};
  const uint16_t value = vars.PhotometricInterpretation;
  // Values 0 to 6 index the table directly; for example, 5 sets CMYK.
  if (value <= 6) params.SetTIFF_PhotometInterpret(kByValue[value]);
  if (value == 8) params.SetTIFF_PhotometInterpret(ioTIFF_CIELAB);
  // Other interpretations leave the field as it was.
}

// Items of the image directory that are not pixels: IPTC, XMP, annotations, ICC profile.
void WriteMetadataBlocks(const TIFFDirectory& image, TIOParamsVals& params) {
  if (FindTag(image, kIPTC) >= 0) {
    const int idx = FindTag(image, kIPTC);
    const auto& entry = image.Entries[static_cast<size_t>(idx)];
    // Types without a size of their own count as bytes.
    const uint64_t typeSize =
        static_cast<uint64_t>(std::max(1, TIFFFieldTypeSize(entry.FieldType)));
    // Example: 10 LONG values ask for 40 bytes.
    const auto iptc = GetRawData(image, kIPTC, uint64_t{entry.Count} * typeSize);
    // Cleared before loading so no IPTC data from an earlier image stays behind.
    params.IPTC_Info().Clear();
    params.IPTC_Info().LoadFromStandardBuffer(iptc.data(), iptc.size());
  } else {
    params.IPTC_Info().Clear();
  }

  // Reset first so a missing or wrongly typed XMP tag leaves no old text.
  params.SetXMP_Info("");
  const int xmp = FindTag(image, kXMP);
  if (xmp >= 0) {
    const uint16_t type = image.Entries[static_cast<size_t>(xmp)].FieldType;
    if (type == ttBYTE || type == ttUNDEFINED) {
      const auto bytes = GetRawData(image, kXMP);
      params.SetXMP_Info(std::string(bytes.begin(), bytes.end()));
    }
  }

  // Set every time, so this directory's value replaces any earlier one.
  params.SetImagingAnnotations(GetRawData(image, kImagingAnnotations));

  if (FindTag(image, kICCProfile) >= 0) {
    // The bytes that exist go to the profile holder, which judges them.
    const auto profile = GetRawData(image, kICCProfile);
    // When the tag is absent, the profile holder is left untouched.
    params.InputICCProfile().LoadFromBuffer(profile.data(), profile.size());
  }
}

}  // namespace

bool ReadTIFFVars(const TIFFDirectory& image, int getTile, TTIFFVars& vars,
                  TProgressRec& progress) {
  vars.intel = image.LittleEndian;
  // -1 marks an absent tile size.
  vars.TileWidth = Integer(image, kTileWidth, -1);
  vars.TileLength = Integer(image, kTileLength, -1);
  // A tile index of -1 asks for the whole image; any other index takes the tile size as the
  // picture size.
  if (getTile == -1) {
    vars.ImageWidth = Dimension(SizeValue(image, kImageWidth, 0));
    vars.ImageHeight = Dimension(SizeValue(image, kImageLength, 0));
  } else {
    // Example: tile width 256 gives image width 256, while an absent tile width (-1) gives 0.
    vars.ImageWidth = std::max(0, vars.TileWidth);
    vars.ImageHeight = std::max(0, vars.TileLength);
  }
  // SamplesPerPixel is one SHORT; in any other form it is absent.
  const TTIFFDirEntry* samples = EntryOf(image, kSamplesPerPixel);
  // Example: a SamplesPerPixel stored as a LONG is ignored and 1 is used.
  const bool samplesWellFormed =
      samples != nullptr && samples->FieldType == ttSHORT && samples->Count == 1;
  vars.SamplesPerPixel = samplesWellFormed ? Integer(image, kSamplesPerPixel, 1) : 1;
  // Runs after SamplesPerPixel is set, since it compares its count with it.
  if (!ReadBitsPerSample(image, vars)) {
    progress.Fail(TFailure::fDamaged, "TIFF: the BitsPerSample values disagree or cannot be read");
    return false;
  }
  ReadRemainingVars(image, vars);
  // Runs last, since it needs depth, samples, compression and interpretation together.
  CorrectBilevelPhotometric(vars);
  return true;
}

void WriteTIFFResolution(const TTIFFVars& vars, TIOParamsVals& params) {
  // Example: 118.11 per centimetre becomes about 300.0 and rounds to 300 dpi.
  const double factor = vars.ResolutionUnit == 3 ? 2.54 : 1.0;
  const auto dpi = [](double value, int fallback) {
    // Halves go to the even neighbour (the default rounding mode).
    const double rounded = std::nearbyint(value);
    // Zero, infinite, NaN and out-of-range results give the global default instead.
    if (!std::isfinite(rounded) || rounded == 0 || std::fabs(rounded) > INT32_MAX) return fallback;
    return static_cast<int>(rounded);
  };
  const double x = vars.XResolution * factor;
  const double y = vars.YResolution * factor;
  // Both the rounded integers and the unrounded values are passed.
  params.SetResolution(dpi(x, ImgGlobalSettings().DefaultDPIX),
                       dpi(y, ImgGlobalSettings().DefaultDPIY), x, y);
  const auto position = [](double value) {
    // Truncates toward zero, so -1.7 gives -1; values beyond 32 bits give 0.
    const double truncated = std::trunc(value);
    return std::isfinite(truncated) && std::fabs(truncated) <= INT32_MAX
               ? static_cast<int>(truncated)
               : 0;
  };
  params.SetTIFF_XPos(position(vars.XPosition * factor));
  params.SetTIFF_YPos(position(vars.YPosition * factor));
}

void WriteTIFFParams(const TTIFFImageDirectories& directories, const TTIFFVars& vars,
                     int imageCount, TIOParamsVals& params) {
  const TIFFDirectory& image = directories.Image;
  WriteMetadataBlocks(image, params);

  params.SetBitsPerSample(vars.BitsPerSample);
  params.SetSamplesPerPixel(vars.SamplesPerPixel);
  params.SetWidth(vars.ImageWidth);
  params.SetHeight(vars.ImageHeight);
  params.SetOriginalWidth(vars.ImageWidth);
  params.SetOriginalHeight(vars.ImageHeight);

  params.SetTIFF_ByteOrder(image.LittleEndian ? ioLittleEndian : ioBigEndian);
  // imageCount comes from the reader's walk of the directory chain.
  params.SetImageCount(imageCount);
  params.SetTIFF_Orientation(vars.Orientation);

  params.SetTIFF_Compression(CompressionOf(vars));
  WritePhotometric(vars, params);

  params.SetTIFF_PlanarConf(vars.PlanarConfiguration);
  params.SetTIFF_DocumentName(vars.DocumentName);
  params.SetTIFF_ImageDescription(vars.ImageDescription);
  params.SetTIFF_PageName(vars.PageName);
  params.SetTIFF_PageNumber(vars.PageNumber);
  params.SetTIFF_PageCount(vars.PageCount);
  params.SetTIFF_FillOrder(vars.FillOrder);
  // Read straight from the directory, since TTIFFVars does not hold it.
  params.SetTIFF_NewSubfileType(Integer(image, kNewSubfileType, 0));

  WriteTIFFExifParams(directories, vars, params);

  // The colour map is empty unless a palette was read for a depth of 1 to 16 bits.
  params.SetColorMap(vars.ColorMap);
  WriteTIFFResolution(vars, params);
}

}  // namespace tw
