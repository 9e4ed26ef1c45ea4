// The image parameters record: what a reader learned about a file (type, size, resolution,
// sample layout, embedded profile, EXIF values, saved JPEG markers). Every reader fills it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imageio/bitmap.h"
#include "imageio/iptc_list.h"
#include "imageio/marker_list.h"
#include "imageio/memory_budget.h"

namespace tw {

class TImgICC;
class TImageIO;

enum TIOJPEGColorspace { ioJPEG_RGB, ioJPEG_GRAYLEV, ioJPEG_YCbCr, ioJPEG_CMYK, ioJPEG_YCbCrK };
enum TIOJPEGDctMethod { ioJPEG_ISLOW, ioJPEG_IFAST, ioJPEG_FLOAT };
enum TIOJPEGScale { ioJPEG_AUTOCALC, ioJPEG_FULLSIZE, ioJPEG_HALF, ioJPEG_QUARTER, ioJPEG_EIGHTH };
enum TIOTIFFCompression {
  ioTIFF_UNCOMPRESSED,
  ioTIFF_CCITT1D,
  ioTIFF_G3FAX1D,
  ioTIFF_G3FAX2D,
  ioTIFF_G4FAX,
  ioTIFF_LZW,
  ioTIFF_OLDJPEG,
  ioTIFF_JPEG,
  ioTIFF_PACKBITS,
  ioTIFF_ZIP,
  ioTIFF_DEFLATE,
  ioTIFF_UNKNOWN,
};
enum TIOTIFFPhotometInterpret {
  ioTIFF_WHITEISZERO,
  ioTIFF_BLACKISZERO,
  ioTIFF_RGB,
  ioTIFF_RGBPALETTE,
  ioTIFF_TRANSPMASK,
  ioTIFF_CMYK,
  ioTIFF_YCBCR,
  ioTIFF_CIELAB,
};
enum TIOByteOrder { ioBigEndian, ioLittleEndian };

// State of a TIFF LZW decoder between the rows of one strip.
struct TLZWStateBase {
  virtual ~TLZWStateBase() = default;
};
// The replaceable TIFF LZW decoder. The first call (state empty) creates the state from
// compBuf/compLength/lineSize/fillOrder and decodes the first row; later calls decode the
// next row; a call with compBuf null frees the state. Returns lineSize decoded bytes, or
// nullptr on failure (and after the freeing call).
using TTIFFLZWDecompFunc = const uint8_t* (*)(const uint8_t* compBuf, size_t compLength,
                                              int lineSize, std::unique_ptr<TLZWStateBase>& state,
                                              int fillOrder);
// The process-wide default LZW decoder: TIFFLZWDecompress, set where the TIFF reader defines
// it (formats/tiff/decompress/lzw_decoder.cpp).
extern TTIFFLZWDecompFunc DefTIFF_LZWDECOMPFUNC;

// A value kept in the EXIF group: fExif.f<Name> behind <Name>() and Set<Name>().
#define TW_EXIF_PROPERTY(Type, Name)  \
  const Type& Name() const {          \
    return fExif.f##Name;             \
  }                                   \
  void Set##Name(const Type& value) { \
    fExif.f##Name = value;            \
  }

// A plain property: field f<Name> behind <Name>() and Set<Name>().
#define TW_PROPERTY(Type, Name, Init) \
 private:                             \
  Type f##Name = Init;                \
                                      \
 public:                              \
  const Type& Name() const {          \
    return f##Name;                   \
  }                                   \
  void Set##Name(const Type& value) { \
    f##Name = value;                  \
  }

// Every EXIF, GPS and Interoperability value, copied as one when an EXIF block is read.
struct TExifValues {
  using TDoubles2 = std::array<double, 2>;
  using TDoubles3 = std::array<double, 3>;
  using TDoubles6 = std::array<double, 6>;
  using TInts2 = std::array<int, 2>;
  bool fEXIF_HasEXIFData = false;
  std::vector<int> fEXIF_Tags{};
  int fEXIF_ResolutionUnit = 0;
  int fEXIF_ColorSpace = -1;
  std::string fEXIF_InteropIndex{};
  std::string fEXIF_InteropVersion{};
  std::string fEXIF_ImageDescription{};
  std::string fEXIF_Make{};
  std::string fEXIF_Model{};
  std::string fEXIF_DateTime{};
  std::string fEXIF_Software{};
  std::string fEXIF_Artist{};
  std::string fEXIF_Copyright{};
  int fEXIF_XPRating = -1;
  std::u16string fEXIF_XPTitle{};
  std::u16string fEXIF_XPComment{};
  std::u16string fEXIF_XPAuthor{};
  std::u16string fEXIF_XPKeywords{};
  std::u16string fEXIF_XPSubject{};
  TDoubles2 fEXIF_WhitePoint{};
  TDoubles6 fEXIF_PrimaryChromaticities{};
  TDoubles3 fEXIF_YCbCrCoefficients{};
  TDoubles6 fEXIF_ReferenceBlackWhite{};
  int fEXIF_YCbCrPositioning = -1;
  double fEXIF_ExposureTime = -1;
  double fEXIF_FNumber = -1;
  double fEXIF_CompressedBitsPerPixel = 0;
  double fEXIF_ShutterSpeedValue = -1;
  double fEXIF_ApertureValue = -1;
  double fEXIF_BrightnessValue = -1000;
  double fEXIF_ExposureBiasValue = -1000;
  double fEXIF_MaxApertureValue = -1000;
  double fEXIF_SubjectDistance = -1;
  double fEXIF_FocalLength = -1;
  double fEXIF_FocalPlaneXResolution = -1;
  double fEXIF_FocalPlaneYResolution = -1;
  double fEXIF_ExposureIndex = -1;
  double fEXIF_DigitalZoomRatio = -1;
  int fEXIF_ExposureProgram = -1;
  TInts2 fEXIF_ISOSpeedRatings{};
  int fEXIF_MeteringMode = -1;
  int fEXIF_LightSource = -1;
  int fEXIF_Flash = -1;
  int fEXIF_ExifImageWidth = 0;
  int fEXIF_ExifImageHeight = 0;
  int fEXIF_FocalPlaneResolutionUnit = -1;
  int fEXIF_SensingMethod = -1;
  int fEXIF_FileSource = -1;
  int fEXIF_SceneType = -1;
  int fEXIF_ExposureMode = -1;
  int fEXIF_WhiteBalance = -1;
  int fEXIF_FocalLengthIn35mmFilm = -1;
  int fEXIF_SceneCaptureType = -1;
  int fEXIF_GainControl = -1;
  int fEXIF_Contrast = -1;
  int fEXIF_Saturation = -1;
  int fEXIF_Sharpness = -1;
  int fEXIF_SubjectDistanceRange = -1;
  std::string fEXIF_DateTimeOriginal{};
  std::string fEXIF_DateTimeDigitized{};
  std::string fEXIF_SubsecTime{};
  std::string fEXIF_SubsecTimeOriginal{};
  std::string fEXIF_SubsecTimeDigitized{};
  std::string fEXIF_RelatedSoundFile{};
  std::string fEXIF_ImageUniqueID{};
  std::string fEXIF_ExifVersion{};
  std::string fEXIF_FlashPixVersion{};
  std::u16string fEXIF_UserComment{};
  std::string fEXIF_UserCommentCode{};
  // The maker note's bytes, its byte order and the position its own offsets count from.
  std::vector<uint8_t> fEXIF_MakerNote{};
  bool fEXIF_MakerNoteLittleEndian = true;
  int64_t fEXIF_MakerNoteOrigin = 0;

  // GPS values.
  std::string fEXIF_GPSVersionID{};
  std::string fEXIF_GPSLatitudeRef{};
  std::string fEXIF_GPSLongitudeRef{};
  std::string fEXIF_GPSStatus{};
  std::string fEXIF_GPSMeasureMode{};
  std::string fEXIF_GPSSpeedRef{};
  std::string fEXIF_GPSTrackRef{};
  std::string fEXIF_GPSImgDirectionRef{};
  std::string fEXIF_GPSDestLatitudeRef{};
  std::string fEXIF_GPSDestLongitudeRef{};
  std::string fEXIF_GPSDestBearingRef{};
  std::string fEXIF_GPSDestDistanceRef{};
  std::string fEXIF_GPSSatellites{};
  std::string fEXIF_GPSMapDatum{};
  std::string fEXIF_GPSDateStamp{};
  std::string fEXIF_GPSAltitudeRef{};
  TDoubles3 fEXIF_GPSLatitude{};       // degrees, minutes, seconds
  TDoubles3 fEXIF_GPSLongitude{};      // degrees, minutes, seconds
  TDoubles3 fEXIF_GPSTimeStamp{};      // hour, minute, second
  TDoubles3 fEXIF_GPSDestLatitude{};   // degrees, minutes, seconds
  TDoubles3 fEXIF_GPSDestLongitude{};  // degrees, minutes, seconds
  double fEXIF_GPSAltitude = 0;
  double fEXIF_GPSDOP = 0;
  double fEXIF_GPSSpeed = 0;
  double fEXIF_GPSTrack = 0;
  double fEXIF_GPSImgDirection = 0;
  double fEXIF_GPSDestBearing = 0;
  double fEXIF_GPSDestDistance = 0;
};

class TIOParamsVals {
 public:
  explicit TIOParamsVals(TImageIO* owner = nullptr);
  ~TIOParamsVals();
  TIOParamsVals(const TIOParamsVals&) = delete;
  TIOParamsVals& operator=(const TIOParamsVals&) = delete;

  // Forgets what the previous read left (see the field comments for what survives).
  void ResetInfo();
  // Clears every EXIF and GPS value and the EXIF thumbnail.
  void ResetEXIF();

  TImageIO* Owner() const { return fOwner; }
  // Called with (DpiX, DpiY) whenever the resolution is written; the front end uses it to
  // pass the resolution to the view it serves.
  void SetOnResolution(std::function<void(int, int)> handler) {
    fOnResolution = std::move(handler);
  }

  // Resolution and the values that mirror each other.
  int DpiX() const { return fDpiX; }
  int DpiY() const { return fDpiY; }
  void SetDpiX(int value);
  void SetDpiY(int value);
  void SetDpi(int value) {
    SetDpiX(value);
    SetDpiY(value);
  }
  double EXIF_XResolution() const { return fEXIF_XResolution; }
  double EXIF_YResolution() const { return fEXIF_YResolution; }
  void SetEXIF_XResolution(double value);
  void SetEXIF_YResolution(double value);
  // Sets the resolution and the EXIF resolution independently (the TIFF reader rounds).
  void SetResolution(int dpiX, int dpiY, double exifXResolution, double exifYResolution) {
    fDpiX = dpiX;
    fDpiY = dpiY;
    fEXIF_XResolution = exifXResolution;
    fEXIF_YResolution = exifYResolution;
    if (fOnResolution) fOnResolution(fDpiX, fDpiY);
  }
  int EXIF_Orientation() const { return fEXIF_Orientation; }
  int TIFF_Orientation() const { return fTIFF_Orientation; }
  void SetEXIF_Orientation(int value) { fEXIF_Orientation = fTIFF_Orientation = value; }
  void SetTIFF_Orientation(int value) { fEXIF_Orientation = fTIFF_Orientation = value; }
  int ImageCount() const { return fImageCount; }
  void SetImageCount(int value) { fImageCount = fTIFF_ImageCount = value; }
  int ImageIndex() const { return fImageIndex; }
  void SetImageIndex(int value) { fImageIndex = fTIFF_ImageIndex = value; }
  int TIFF_ImageCount() const { return fTIFF_ImageCount; }
  int TIFF_ImageIndex() const { return fTIFF_ImageIndex; }
  void SetTIFF_ImageIndex(int value) { fTIFF_ImageIndex = value; }

  // The file's embedded profile, created empty (and invalid) on first access.
  TImgICC& InputICCProfile();
  // Whether a profile object exists at all (the JPEG "R03" rule asks this).
  bool HasInputICCProfileObject() const { return fInputICCProfile != nullptr; }
  void FreeInputICCProfile();
  TImgICC& OutputICCProfile();
  TImgICC& DefaultICCProfile();
  bool HasDefaultICCProfileObject() const { return fDefaultICCProfile != nullptr; }

  // The EXIF (or PSD) thumbnail, or nullptr; created on demand by the readers. A reader may
  // leave the decoding to a loader that runs on the first access here, since no parameter
  // depends on the thumbnail's pixels.
  TImgBitmap* EXIF_Bitmap() const;
  // The bitmap a reader writes the thumbnail into; a loader still pending is dropped.
  TImgBitmap& EnsureEXIF_Bitmap();
  void FreeEXIF_Bitmap() {
    fEXIF_BitmapLoader = nullptr;
    fEXIF_Bitmap.reset();
  }
  // Defers the thumbnail: loader fills EnsureEXIF_Bitmap()'s bitmap on first access.
  void SetEXIF_BitmapLoader(std::function<void(TImgBitmap&)> loader);

  TImgMarkerList& JPEG_MarkerList() { return fJPEG_MarkerList; }
  const TImgMarkerList& JPEG_MarkerList() const { return fJPEG_MarkerList; }
  TIPTCList& IPTC_Info() { return fIPTC_Info; }

  // Copies every EXIF, GPS and Interoperability value of source (not its thumbnail).
  void AssignEXIF(const TIOParamsVals& source);

  // When false, readers deliver 1-bit or 24-bit RGB bitmaps only.
  bool IsNativePixelFormat = false;

  // The memory the current decode may hold at once (one budget per IO object, so per
  // request). Not part of what a read leaves behind.
  TMemoryBudget& MemoryBudget() { return fMemoryBudget; }

  TW_PROPERTY(std::u16string, FileName, u"")
  TW_PROPERTY(int, FileType, 0)
  TW_PROPERTY(int, BitsPerSample, 8)
  TW_PROPERTY(int, SamplesPerPixel, 3)
  TW_PROPERTY(int, Width, 0)
  TW_PROPERTY(int, Height, 0)
  TW_PROPERTY(int, OriginalWidth, 0)
  TW_PROPERTY(int, OriginalHeight, 0)
  TW_PROPERTY(bool, GetThumbnail, false)
  TW_PROPERTY(bool, EnableAdjustOrientation, false)

  TW_PROPERTY(TIOJPEGColorspace, JPEG_ColorSpace, ioJPEG_YCbCr)
  TW_PROPERTY(TIOJPEGDctMethod, JPEG_DCTMethod, ioJPEG_ISLOW)
  TW_PROPERTY(TIOJPEGScale, JPEG_Scale, ioJPEG_FULLSIZE)
  TW_PROPERTY(int, JPEG_Scale_Used, 1)
  TW_PROPERTY(bool, JPEG_Progressive, false)
  TW_PROPERTY(int, JPEG_WarningTot, 0)
  TW_PROPERTY(int, JPEG_WarningCode, 0)
  TW_PROPERTY(bool, JPEG_EnableAdjustOrientation, false)
  TW_PROPERTY(bool, JPEG_GetExifThumbnail, false)

  TW_PROPERTY(std::string, XMP_Info, "")
  TW_PROPERTY(std::vector<uint8_t>, ImagingAnnotations, {})
  // The colour map of palette images (TIFF).
  TW_PROPERTY(std::vector<TRGB>, ColorMap, {})

  TW_PROPERTY(int, TIFF_SubIndex, -1)
  TW_PROPERTY(int, TIFF_GetTile, -1)
  TW_PROPERTY(bool, TIFF_EnableAdjustOrientation, false)
  TW_PROPERTY(TTIFFLZWDecompFunc, TIFF_LZWDecompFunc, nullptr)
  TW_PROPERTY(TIOByteOrder, TIFF_ByteOrder, ioLittleEndian)
  TW_PROPERTY(TIOTIFFCompression, TIFF_Compression, ioTIFF_UNCOMPRESSED)
  TW_PROPERTY(TIOTIFFPhotometInterpret, TIFF_PhotometInterpret, ioTIFF_RGB)
  TW_PROPERTY(int, TIFF_PlanarConf, 1)
  TW_PROPERTY(int, TIFF_FillOrder, 1)
  TW_PROPERTY(int, TIFF_PageNumber, -1)
  TW_PROPERTY(int, TIFF_PageCount, -1)
  TW_PROPERTY(int, TIFF_NewSubfileType, 0)
  TW_PROPERTY(std::string, TIFF_DocumentName, "")
  TW_PROPERTY(std::string, TIFF_ImageDescription, "")
  TW_PROPERTY(std::string, TIFF_PageName, "")
  TW_PROPERTY(int, TIFF_XPos, 0)
  TW_PROPERTY(int, TIFF_YPos, 0)

  TW_PROPERTY(bool, PSD_LoadLayers, false)
  TW_PROPERTY(bool, PSD_ReplaceLayers, true)

  // EXIF values (from TIFF directories and JPEG EXIF blocks), kept together in fExif.
  TW_EXIF_PROPERTY(bool, EXIF_HasEXIFData)
  TW_EXIF_PROPERTY(std::vector<int>, EXIF_Tags)
  TW_EXIF_PROPERTY(int, EXIF_ResolutionUnit)
  TW_EXIF_PROPERTY(int, EXIF_ColorSpace)
  TW_EXIF_PROPERTY(std::string, EXIF_InteropIndex)
  TW_EXIF_PROPERTY(std::string, EXIF_InteropVersion)
  TW_EXIF_PROPERTY(std::string, EXIF_ImageDescription)
  TW_EXIF_PROPERTY(std::string, EXIF_Make)
  TW_EXIF_PROPERTY(std::string, EXIF_Model)
  TW_EXIF_PROPERTY(std::string, EXIF_DateTime)
  TW_EXIF_PROPERTY(std::string, EXIF_Software)
  TW_EXIF_PROPERTY(std::string, EXIF_Artist)
  TW_EXIF_PROPERTY(std::string, EXIF_Copyright)
  TW_EXIF_PROPERTY(int, EXIF_XPRating)
  TW_EXIF_PROPERTY(std::u16string, EXIF_XPTitle)
  TW_EXIF_PROPERTY(std::u16string, EXIF_XPComment)
  TW_EXIF_PROPERTY(std::u16string, EXIF_XPAuthor)
  TW_EXIF_PROPERTY(std::u16string, EXIF_XPKeywords)
  TW_EXIF_PROPERTY(std::u16string, EXIF_XPSubject)
  TW_EXIF_PROPERTY(TExifValues::TDoubles2, EXIF_WhitePoint)
  TW_EXIF_PROPERTY(TExifValues::TDoubles6, EXIF_PrimaryChromaticities)
  TW_EXIF_PROPERTY(TExifValues::TDoubles3, EXIF_YCbCrCoefficients)
  TW_EXIF_PROPERTY(TExifValues::TDoubles6, EXIF_ReferenceBlackWhite)
  TW_EXIF_PROPERTY(int, EXIF_YCbCrPositioning)
  TW_EXIF_PROPERTY(double, EXIF_ExposureTime)
  TW_EXIF_PROPERTY(double, EXIF_FNumber)
  TW_EXIF_PROPERTY(double, EXIF_CompressedBitsPerPixel)
  TW_EXIF_PROPERTY(double, EXIF_ShutterSpeedValue)
  TW_EXIF_PROPERTY(double, EXIF_ApertureValue)
  TW_EXIF_PROPERTY(double, EXIF_BrightnessValue)
  TW_EXIF_PROPERTY(double, EXIF_ExposureBiasValue)
  TW_EXIF_PROPERTY(double, EXIF_MaxApertureValue)
  TW_EXIF_PROPERTY(double, EXIF_SubjectDistance)
  TW_EXIF_PROPERTY(double, EXIF_FocalLength)
  TW_EXIF_PROPERTY(double, EXIF_FocalPlaneXResolution)
  TW_EXIF_PROPERTY(double, EXIF_FocalPlaneYResolution)
  TW_EXIF_PROPERTY(double, EXIF_ExposureIndex)
  TW_EXIF_PROPERTY(double, EXIF_DigitalZoomRatio)
  TW_EXIF_PROPERTY(int, EXIF_ExposureProgram)
  TW_EXIF_PROPERTY(TExifValues::TInts2, EXIF_ISOSpeedRatings)
  TW_EXIF_PROPERTY(int, EXIF_MeteringMode)
  TW_EXIF_PROPERTY(int, EXIF_LightSource)
  TW_EXIF_PROPERTY(int, EXIF_Flash)
  TW_EXIF_PROPERTY(int, EXIF_ExifImageWidth)
  TW_EXIF_PROPERTY(int, EXIF_ExifImageHeight)
  TW_EXIF_PROPERTY(int, EXIF_FocalPlaneResolutionUnit)
  TW_EXIF_PROPERTY(int, EXIF_SensingMethod)
  TW_EXIF_PROPERTY(int, EXIF_FileSource)
  TW_EXIF_PROPERTY(int, EXIF_SceneType)
  TW_EXIF_PROPERTY(int, EXIF_ExposureMode)
  TW_EXIF_PROPERTY(int, EXIF_WhiteBalance)
  TW_EXIF_PROPERTY(int, EXIF_FocalLengthIn35mmFilm)
  TW_EXIF_PROPERTY(int, EXIF_SceneCaptureType)
  TW_EXIF_PROPERTY(int, EXIF_GainControl)
  TW_EXIF_PROPERTY(int, EXIF_Contrast)
  TW_EXIF_PROPERTY(int, EXIF_Saturation)
  TW_EXIF_PROPERTY(int, EXIF_Sharpness)
  TW_EXIF_PROPERTY(int, EXIF_SubjectDistanceRange)
  TW_EXIF_PROPERTY(std::string, EXIF_DateTimeOriginal)
  TW_EXIF_PROPERTY(std::string, EXIF_DateTimeDigitized)
  TW_EXIF_PROPERTY(std::string, EXIF_SubsecTime)
  TW_EXIF_PROPERTY(std::string, EXIF_SubsecTimeOriginal)
  TW_EXIF_PROPERTY(std::string, EXIF_SubsecTimeDigitized)
  TW_EXIF_PROPERTY(std::string, EXIF_RelatedSoundFile)
  TW_EXIF_PROPERTY(std::string, EXIF_ImageUniqueID)
  TW_EXIF_PROPERTY(std::string, EXIF_ExifVersion)
  TW_EXIF_PROPERTY(std::string, EXIF_FlashPixVersion)
  TW_EXIF_PROPERTY(std::u16string, EXIF_UserComment)
  TW_EXIF_PROPERTY(std::string, EXIF_UserCommentCode)
  TW_EXIF_PROPERTY(std::vector<uint8_t>, EXIF_MakerNote)
  TW_EXIF_PROPERTY(bool, EXIF_MakerNoteLittleEndian)
  TW_EXIF_PROPERTY(int64_t, EXIF_MakerNoteOrigin)
  TW_EXIF_PROPERTY(std::string, EXIF_GPSVersionID)
  TW_EXIF_PROPERTY(std::string, EXIF_GPSLatitudeRef)
  TW_EXIF_PROPERTY(std::string, EXIF_GPSLongitudeRef)
  TW_EXIF_PROPERTY(std::string, EXIF_GPSStatus)
  TW_EXIF_PROPERTY(std::string, EXIF_GPSMeasureMode)
  TW_EXIF_PROPERTY(std::string, EXIF_GPSSpeedRef)
  TW_EXIF_PROPERTY(std::string, EXIF_GPSTrackRef)
  TW_EXIF_PROPERTY(std::string, EXIF_GPSImgDirectionRef)
  TW_EXIF_PROPERTY(std::string, EXIF_GPSDestLatitudeRef)
  TW_EXIF_PROPERTY(std::string, EXIF_GPSDestLongitudeRef)
  TW_EXIF_PROPERTY(std::string, EXIF_GPSDestBearingRef)
  TW_EXIF_PROPERTY(std::string, EXIF_GPSDestDistanceRef)
  TW_EXIF_PROPERTY(std::string, EXIF_GPSSatellites)
  TW_EXIF_PROPERTY(std::string, EXIF_GPSMapDatum)
  TW_EXIF_PROPERTY(std::string, EXIF_GPSDateStamp)
  TW_EXIF_PROPERTY(std::string, EXIF_GPSAltitudeRef)
  TW_EXIF_PROPERTY(TExifValues::TDoubles3, EXIF_GPSLatitude)
  TW_EXIF_PROPERTY(TExifValues::TDoubles3, EXIF_GPSLongitude)
  TW_EXIF_PROPERTY(TExifValues::TDoubles3, EXIF_GPSTimeStamp)
  TW_EXIF_PROPERTY(TExifValues::TDoubles3, EXIF_GPSDestLatitude)
  TW_EXIF_PROPERTY(TExifValues::TDoubles3, EXIF_GPSDestLongitude)
  TW_EXIF_PROPERTY(double, EXIF_GPSAltitude)
  TW_EXIF_PROPERTY(double, EXIF_GPSDOP)
  TW_EXIF_PROPERTY(double, EXIF_GPSSpeed)
  TW_EXIF_PROPERTY(double, EXIF_GPSTrack)
  TW_EXIF_PROPERTY(double, EXIF_GPSImgDirection)
  TW_EXIF_PROPERTY(double, EXIF_GPSDestBearing)
  TW_EXIF_PROPERTY(double, EXIF_GPSDestDistance)

 private:
  void ApplyDefaults();

  TImageIO* fOwner = nullptr;  // unowned
  TMemoryBudget fMemoryBudget;
  std::function<void(int, int)> fOnResolution;
  int fDpiX = 300;
  int fDpiY = 300;
  double fEXIF_XResolution = 0;
  double fEXIF_YResolution = 0;
  int fEXIF_Orientation = 0;
  int fTIFF_Orientation = 1;
  int fImageCount = 0;
  int fImageIndex = 0;
  int fTIFF_ImageCount = 0;
  int fTIFF_ImageIndex = 0;
  std::unique_ptr<TImgICC> fInputICCProfile;
  std::unique_ptr<TImgICC> fOutputICCProfile;
  std::unique_ptr<TImgICC> fDefaultICCProfile;
  std::unique_ptr<TImgBitmap> fEXIF_Bitmap;
  mutable std::function<void(TImgBitmap&)> fEXIF_BitmapLoader;  // pending thumbnail decoding
  TImgMarkerList fJPEG_MarkerList;
  TExifValues fExif;
  TIPTCList fIPTC_Info;
};

}  // namespace tw
