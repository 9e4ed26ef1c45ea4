// Numbers of the TIFF, EXIF, GPS and Interoperability tags the reader uses.
#pragma once

#include <cstdint>

namespace tw::tifftag {

inline constexpr uint16_t kNewSubfileType = 254;
// Width and length must be a single SHORT or LONG that fits a positive 32-bit integer, or they
// count as 0. When a tile is requested, the tile size replaces them.
inline constexpr uint16_t kImageWidth = 256;
inline constexpr uint16_t kImageLength = 257;
// Read only as SHORT. Values for several samples must all be equal, and a count that differs from
// SamplesPerPixel makes the depth 1.
inline constexpr uint16_t kBitsPerSample = 258;
// Mapped by CompressionOf to the compression of the parameters record. Value 5 also needs an LZW
// decoder before the image can be decoded.
inline constexpr uint16_t kCompression = 259;
// Defaults to 2. Values 0 to 6 and 8 reach the parameters record, and a value of 2 on a one-bit
// single-sample image under compression 1 to 4 becomes 0.
inline constexpr uint16_t kPhotometricInterpretation = 262;
inline constexpr uint16_t kFillOrder = 266;
inline constexpr uint16_t kDocumentName = 269;
inline constexpr uint16_t kImageDescription = 270;
inline constexpr uint16_t kMake = 271;
inline constexpr uint16_t kModel = 272;
// Strip and tile offset and byte-count tables are kept only when typed SHORT or LONG; otherwise
// they are empty.
inline constexpr uint16_t kStripOffsets = 273;
inline constexpr uint16_t kOrientation = 274;
inline constexpr uint16_t kSamplesPerPixel = 277;
// Capped at the image length; absent, malformed or non-positive values make the whole image one
// strip.
inline constexpr uint16_t kRowsPerStrip = 278;
inline constexpr uint16_t kStripByteCounts = 279;
inline constexpr uint16_t kXResolution = 282;
inline constexpr uint16_t kYResolution = 283;
inline constexpr uint16_t kPlanarConfiguration = 284;
inline constexpr uint16_t kPageName = 285;
inline constexpr uint16_t kXPosition = 286;
inline constexpr uint16_t kYPosition = 287;
// Bit 0 chooses two-dimensional over one-dimensional G3 compression.
inline constexpr uint16_t kT4Options = 292;
inline constexpr uint16_t kT6Options = 293;
// Value 3 scales resolutions and positions by 2.54; any other value leaves them unscaled.
inline constexpr uint16_t kResolutionUnit = 296;
inline constexpr uint16_t kPageNumber = 297;
// Read, like the colour map, only for depths of 1 to 16 bits, as 3 values per table entry.
inline constexpr uint16_t kTransferFunction = 301;
inline constexpr uint16_t kSoftware = 305;
inline constexpr uint16_t kDateTime = 306;
inline constexpr uint16_t kArtist = 315;
inline constexpr uint16_t kPredictor = 317;
inline constexpr uint16_t kWhitePoint = 318;
inline constexpr uint16_t kPrimaryChromaticities = 319;
// Holds 2^BitsPerSample reds, then as many greens, then as many blues. A map whose values are all
// below 256 is taken as 8-bit; otherwise each value keeps its top byte.
inline constexpr uint16_t kColorMap = 320;
inline constexpr uint16_t kTileWidth = 322;
inline constexpr uint16_t kTileLength = 323;
inline constexpr uint16_t kTileOffsets = 324;
inline constexpr uint16_t kTileByteCounts = 325;
// Entry i is the offset of the sub-directory chosen when the requested sub-index is i.
inline constexpr uint16_t kSubIFDs = 330;
inline constexpr uint16_t kInkSet = 332;
inline constexpr uint16_t kNumberOfInks = 334;
inline constexpr uint16_t kDotRange = 336;
// Up to kTIFFMaxExtraSamples values are kept, and the first one is also stored on its own.
inline constexpr uint16_t kExtraSamples = 338;
inline constexpr uint16_t kJPEGTables = 347;
inline constexpr uint16_t kJPEGProc = 512;
inline constexpr uint16_t kJPEGInterchangeFormat = 513;
inline constexpr uint16_t kJPEGInterchangeFormatLength = 514;
inline constexpr uint16_t kJPEGRestartInterval = 515;
inline constexpr uint16_t kJPEGLosslessPredictors = 517;
inline constexpr uint16_t kJPEGPointTransforms = 518;
inline constexpr uint16_t kJPEGQTables = 519;
inline constexpr uint16_t kJPEGDCTables = 520;
inline constexpr uint16_t kJPEGACTables = 521;
inline constexpr uint16_t kYCbCrCoefficients = 529;
inline constexpr uint16_t kYCbCrSubSampling = 530;
inline constexpr uint16_t kYCbCrPositioning = 531;
inline constexpr uint16_t kReferenceBlackWhite = 532;
inline constexpr uint16_t kXMP = 700;
inline constexpr uint16_t kImagingAnnotations = 32932;
inline constexpr uint16_t kCopyright = 33432;
// Its raw bytes, count times the field type size, go to the IPTC record.
inline constexpr uint16_t kIPTC = 33723;
// A non-zero value is the offset of the EXIF directory, counted from the block header for EXIF
// blocks and from the file start otherwise.
inline constexpr uint16_t kExifIFD = 34665;
inline constexpr uint16_t kICCProfile = 34675;
inline constexpr uint16_t kGPSInfo = 34853;
inline constexpr uint16_t kXPRating = 18246;
inline constexpr uint16_t kXPTitle = 40091;
inline constexpr uint16_t kXPComment = 40092;
inline constexpr uint16_t kXPAuthor = 40093;
inline constexpr uint16_t kXPKeywords = 40094;
inline constexpr uint16_t kXPSubject = 40095;
// Looked up in the EXIF directory, not in the image directory.
inline constexpr uint16_t kInteroperabilityIFD = 40965;

// EXIF directory.
inline constexpr uint16_t kExposureTime = 33434;
inline constexpr uint16_t kFNumber = 33437;
inline constexpr uint16_t kExposureProgram = 34850;
inline constexpr uint16_t kISOSpeedRatings = 34855;
inline constexpr uint16_t kExifVersion = 36864;
inline constexpr uint16_t kDateTimeOriginal = 36867;
inline constexpr uint16_t kDateTimeDigitized = 36868;
inline constexpr uint16_t kCompressedBitsPerPixel = 37122;
inline constexpr uint16_t kShutterSpeedValue = 37377;
inline constexpr uint16_t kApertureValue = 37378;
inline constexpr uint16_t kBrightnessValue = 37379;
inline constexpr uint16_t kExposureBiasValue = 37380;
inline constexpr uint16_t kMaxApertureValue = 37381;
inline constexpr uint16_t kSubjectDistance = 37382;
inline constexpr uint16_t kMeteringMode = 37383;
inline constexpr uint16_t kLightSource = 37384;
inline constexpr uint16_t kFlash = 37385;
inline constexpr uint16_t kFocalLength = 37386;
inline constexpr uint16_t kMakerNote = 37500;
inline constexpr uint16_t kUserComment = 37510;
inline constexpr uint16_t kSubsecTime = 37520;
inline constexpr uint16_t kSubsecTimeOriginal = 37521;
inline constexpr uint16_t kSubsecTimeDigitized = 37522;
inline constexpr uint16_t kFlashPixVersion = 40960;
inline constexpr uint16_t kColorSpace = 40961;
inline constexpr uint16_t kExifImageWidth = 40962;
inline constexpr uint16_t kExifImageHeight = 40963;
inline constexpr uint16_t kRelatedSoundFile = 40964;
inline constexpr uint16_t kFocalPlaneXResolution = 41486;
inline constexpr uint16_t kFocalPlaneYResolution = 41487;
inline constexpr uint16_t kFocalPlaneResolutionUnit = 41488;
inline constexpr uint16_t kExposureIndex = 41493;
inline constexpr uint16_t kSensingMethod = 41495;
inline constexpr uint16_t kFileSource = 41728;
inline constexpr uint16_t kSceneType = 41729;
inline constexpr uint16_t kExposureMode = 41986;
inline constexpr uint16_t kWhiteBalance = 41987;
inline constexpr uint16_t kDigitalZoomRatio = 41988;
inline constexpr uint16_t kFocalLengthIn35mmFilm = 41989;
inline constexpr uint16_t kSceneCaptureType = 41990;
inline constexpr uint16_t kGainControl = 41991;
inline constexpr uint16_t kContrast = 41992;
inline constexpr uint16_t kSaturation = 41993;
inline constexpr uint16_t kSharpness = 41994;
inline constexpr uint16_t kSubjectDistanceRange = 41996;
inline constexpr uint16_t kImageUniqueID = 42016;

// Interoperability directory.
inline constexpr uint16_t kInteropIndex = 1;
inline constexpr uint16_t kInteropVersion = 2;

}  // namespace tw::tifftag
