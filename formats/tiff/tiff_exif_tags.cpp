// The EXIF, GPS and Interoperability values of a TIFF image into the parameters record.
#include <algorithm>
#include <string>

#include "formats/tiff/tiff_tag_ids.h"
#include "formats/tiff/tiff_tags.h"

namespace tw {

namespace {

using namespace tifftag;

// The character code that marks a UTF-16 user comment.
const std::string kUnicodeCode("UNICODE\0", 8);

// GetInteger's 64-bit result is narrowed through uint32_t, so the result keeps the low 32 bits and
// a default of -1 comes back as -1.
int Integer(const TIFFDirectory& dir, uint16_t tag, int defaultValue) {
  return static_cast<int>(static_cast<uint32_t>(GetInteger(dir, tag, defaultValue)));
}

// Each index is fetched on its own, so a tag with fewer than N values, or with none, is padded
// with defaultValue: a two-value latitude gives {d0, d1, 0}.
template <size_t N>
std::array<double, N> Rationals(const TIFFDirectory& dir, uint16_t tag, double defaultValue) {
  std::array<double, N> values{};
  for (size_t i = 0; i < N; ++i)
    values[i] = GetRationalIndexed(dir, tag, static_cast<uint32_t>(i), defaultValue);
  return values;
}

// Description, software, artist, orientation and resolution unit come from vars, parsed earlier;
// the rest are read from the image directory here. Integer fields and rational arrays both use -1
// for absent values.
void WriteImageDirectoryExif(const TIFFDirectory& image, const TTIFFVars& vars,
                             TIOParamsVals& params) {
  params.SetEXIF_ImageDescription(vars.ImageDescription);
  params.SetEXIF_Make(GetString(image, kMake, true));
  params.SetEXIF_Model(GetString(image, kModel, true));
  params.SetEXIF_DateTime(GetString(image, kDateTime, true));
  params.SetEXIF_Software(vars.Software);
  params.SetEXIF_Artist(vars.Artist);
  params.SetEXIF_Copyright(GetString(image, kCopyright, true));
  params.SetEXIF_Orientation(vars.Orientation);
  params.SetEXIF_ResolutionUnit(vars.ResolutionUnit);
  params.SetEXIF_XPRating(Integer(image, kXPRating, -1));
  params.SetEXIF_XPTitle(GetWideString(image, kXPTitle));
  params.SetEXIF_XPComment(GetWideString(image, kXPComment));
  params.SetEXIF_XPAuthor(GetWideString(image, kXPAuthor));
  params.SetEXIF_XPKeywords(GetWideString(image, kXPKeywords));
  params.SetEXIF_XPSubject(GetWideString(image, kXPSubject));
  params.SetEXIF_WhitePoint(Rationals<2>(image, kWhitePoint, -1));
  params.SetEXIF_PrimaryChromaticities(Rationals<6>(image, kPrimaryChromaticities, -1));
  params.SetEXIF_YCbCrCoefficients(Rationals<3>(image, kYCbCrCoefficients, -1));
  params.SetEXIF_ReferenceBlackWhite(Rationals<6>(image, kReferenceBlackWhite, -1));
  params.SetEXIF_YCbCrPositioning(Integer(image, kYCbCrPositioning, -1));
}

void WriteUserComment(const TIFFDirectory& exif, TIOParamsVals& params) {
  const auto bytes = GetRawData(exif, kUserComment);
  // The first 8 bytes name the character code, and at least one text byte must follow them.
  // Anything shorter writes the Unicode code with an empty comment.
  if (bytes.size() < 9) {
    params.SetEXIF_UserCommentCode(kUnicodeCode);
    params.SetEXIF_UserComment(u"");
    return;
  }
  const std::string code(bytes.begin(), bytes.begin() + 8);
  params.SetEXIF_UserCommentCode(code);
  std::u16string comment;
  if (code == kUnicodeCode) {
    // Characters are little-endian 16-bit pairs, and an odd last byte is dropped: 13 bytes give
    // (13 - 8) / 2 = 2 characters.
    const size_t characters = (bytes.size() - 8) / 2;
    for (size_t i = 0; i < characters; ++i)
      comment.push_back(static_cast<char16_t>(bytes[8 + 2 * i] | bytes[9 + 2 * i] << 8));
  } else {
    // For any other code, each byte becomes one character unchanged.
    for (size_t i = 8; i < bytes.size(); ++i) comment.push_back(static_cast<char16_t>(bytes[i]));
  }
  params.SetEXIF_UserComment(comment);
}

void WriteMakerNote(const TIFFDirectory& exif, TIOParamsVals& params) {
  // Cleared first, so an absent or rejected note leaves an empty value.
  params.SetEXIF_MakerNote({});
  const int index = FindTag(exif, kMakerNote);
  if (index < 0) return;
  const auto& entry = exif.Entries[static_cast<size_t>(index)];
  const int64_t origin = exif.Base + entry.Value;
  // The note is kept only when its whole count lies inside the stream. Origin is the note's
  // absolute stream position and is stored with the directory's byte order.
  if (entry.Count < 1 || origin + int64_t{entry.Count} > exif.Stream->Size()) return;
  params.SetEXIF_MakerNote(GetRawData(exif, kMakerNote));
  params.SetEXIF_MakerNoteLittleEndian(exif.LittleEndian);
  params.SetEXIF_MakerNoteOrigin(origin);
}

void WriteExifDirectory(const TIFFDirectory& exif, TIOParamsVals& params) {
  params.SetEXIF_ExposureTime(GetRational(exif, kExposureTime, -1));
  params.SetEXIF_FNumber(GetRational(exif, kFNumber, -1));
  params.SetEXIF_CompressedBitsPerPixel(GetRational(exif, kCompressedBitsPerPixel, 0));
  params.SetEXIF_ShutterSpeedValue(GetRational(exif, kShutterSpeedValue, -1));
  params.SetEXIF_ApertureValue(GetRational(exif, kApertureValue, -1));
  // Brightness, exposure bias and maximum aperture use -1000 as their absent value rather than -1,
  // while compressed bits per pixel uses 0.
  params.SetEXIF_BrightnessValue(GetRational(exif, kBrightnessValue, -1000));
  params.SetEXIF_ExposureBiasValue(GetRational(exif, kExposureBiasValue, -1000));
  params.SetEXIF_MaxApertureValue(GetRational(exif, kMaxApertureValue, -1000));
  params.SetEXIF_SubjectDistance(GetRational(exif, kSubjectDistance, -1));
  params.SetEXIF_FocalLength(GetRational(exif, kFocalLength, -1));
  params.SetEXIF_FocalPlaneXResolution(GetRational(exif, kFocalPlaneXResolution, -1));
  params.SetEXIF_FocalPlaneYResolution(GetRational(exif, kFocalPlaneYResolution, -1));
  params.SetEXIF_ExposureIndex(GetRational(exif, kExposureIndex, -1));
  params.SetEXIF_DigitalZoomRatio(GetRational(exif, kDigitalZoomRatio, -1));

  params.SetEXIF_ExposureProgram(Integer(exif, kExposureProgram, -1));
  // These are the first two ISO values, each 0 where missing.
  params.SetEXIF_ISOSpeedRatings(
      {static_cast<int>(GetIntegerIndexed(exif, kISOSpeedRatings, 0, 0)),
       static_cast<int>(GetIntegerIndexed(exif, kISOSpeedRatings, 1, 0))});
  params.SetEXIF_MeteringMode(Integer(exif, kMeteringMode, -1));
  params.SetEXIF_LightSource(Integer(exif, kLightSource, -1));
  params.SetEXIF_Flash(Integer(exif, kFlash, -1));
  params.SetEXIF_ColorSpace(Integer(exif, kColorSpace, -1));
  params.SetEXIF_ExifImageWidth(Integer(exif, kExifImageWidth, 0));
  params.SetEXIF_ExifImageHeight(Integer(exif, kExifImageHeight, 0));
  params.SetEXIF_FocalPlaneResolutionUnit(Integer(exif, kFocalPlaneResolutionUnit, -1));
  params.SetEXIF_SensingMethod(Integer(exif, kSensingMethod, -1));
  params.SetEXIF_FileSource(Integer(exif, kFileSource, -1));
  params.SetEXIF_SceneType(Integer(exif, kSceneType, -1));
  params.SetEXIF_ExposureMode(Integer(exif, kExposureMode, -1));
  params.SetEXIF_WhiteBalance(Integer(exif, kWhiteBalance, -1));
  params.SetEXIF_FocalLengthIn35mmFilm(Integer(exif, kFocalLengthIn35mmFilm, -1));
  params.SetEXIF_SceneCaptureType(Integer(exif, kSceneCaptureType, -1));
  params.SetEXIF_GainControl(Integer(exif, kGainControl, -1));
  params.SetEXIF_Contrast(Integer(exif, kContrast, -1));
  params.SetEXIF_Saturation(Integer(exif, kSaturation, -1));
  params.SetEXIF_Sharpness(Integer(exif, kSharpness, -1));
  params.SetEXIF_SubjectDistanceRange(Integer(exif, kSubjectDistanceRange, -1));

  params.SetEXIF_DateTimeOriginal(GetString(exif, kDateTimeOriginal, true));
  params.SetEXIF_DateTimeDigitized(GetString(exif, kDateTimeDigitized, true));
  params.SetEXIF_SubsecTime(GetString(exif, kSubsecTime, true));
  params.SetEXIF_SubsecTimeOriginal(GetString(exif, kSubsecTimeOriginal, true));
  params.SetEXIF_SubsecTimeDigitized(GetString(exif, kSubsecTimeDigitized, true));
  params.SetEXIF_RelatedSoundFile(GetString(exif, kRelatedSoundFile, true));
  params.SetEXIF_ImageUniqueID(GetString(exif, kImageUniqueID, true));
  // Version tags are read only from the four bytes held in the entry itself.
  params.SetEXIF_ExifVersion(GetMiniString(exif, kExifVersion, true));
  params.SetEXIF_FlashPixVersion(GetMiniString(exif, kFlashPixVersion, true));
  WriteUserComment(exif, params);
  // Skipped when the directory has no stream, since the maker note check reads the stream size.
  if (exif.Stream) WriteMakerNote(exif, params);
}

// The GPS version bytes as "2.2.0.0" with trailing zero bytes dropped: "2.2".
std::string GPSVersionText(const TIFFDirectory& gps) {
  // The text is cut at the first zero byte, so the bytes 2, 0, 0, 0 give "2".
  const std::string bytes = GetMiniString(gps, 0, true);
  std::string text;
  for (unsigned char c : bytes) {
    if (!text.empty()) text += '.';
    text += std::to_string(c);
  }
  return text;
}

void WriteGPSDirectory(const TIFFDirectory& gps, TIOParamsVals& params) {
  params.SetEXIF_GPSVersionID(GPSVersionText(gps));
  // Reference tags are short codes held in the entry and read with GetMiniString; the longer text
  // fields below use GetString.
  params.SetEXIF_GPSLatitudeRef(GetMiniString(gps, 1, true));
  params.SetEXIF_GPSLongitudeRef(GetMiniString(gps, 3, true));
  params.SetEXIF_GPSStatus(GetMiniString(gps, 9, true));
  params.SetEXIF_GPSMeasureMode(GetMiniString(gps, 10, true));
  params.SetEXIF_GPSSpeedRef(GetMiniString(gps, 12, true));
  params.SetEXIF_GPSTrackRef(GetMiniString(gps, 14, true));
  params.SetEXIF_GPSImgDirectionRef(GetMiniString(gps, 16, true));
  params.SetEXIF_GPSDestLatitudeRef(GetMiniString(gps, 19, true));
  params.SetEXIF_GPSDestLongitudeRef(GetMiniString(gps, 21, true));
  params.SetEXIF_GPSDestBearingRef(GetMiniString(gps, 23, true));
  params.SetEXIF_GPSDestDistanceRef(GetMiniString(gps, 25, true));
  params.SetEXIF_GPSSatellites(GetString(gps, 8, true));
  params.SetEXIF_GPSMapDatum(GetString(gps, 18, true));
  params.SetEXIF_GPSDateStamp(GetString(gps, 29, true));
  // Absent GPS rationals default to 0, unlike the -1 used in the EXIF directory.
  params.SetEXIF_GPSLatitude(Rationals<3>(gps, 2, 0));
  params.SetEXIF_GPSLongitude(Rationals<3>(gps, 4, 0));
  params.SetEXIF_GPSTimeStamp(Rationals<3>(gps, 7, 0));
  params.SetEXIF_GPSDestLatitude(Rationals<3>(gps, 20, 0));
  params.SetEXIF_GPSDestLongitude(Rationals<3>(gps, 22, 0));
  // The altitude reference is stored as decimal text of its first inline value: a byte of 1 gives
  // "1".
  params.SetEXIF_GPSAltitudeRef(std::to_string(GetInteger(gps, 5, 0)));
  params.SetEXIF_GPSAltitude(GetRational(gps, 6, 0));
  params.SetEXIF_GPSDOP(GetRational(gps, 11, 0));
  params.SetEXIF_GPSSpeed(GetRational(gps, 13, 0));
  params.SetEXIF_GPSTrack(GetRational(gps, 15, 0));
  params.SetEXIF_GPSImgDirection(GetRational(gps, 17, 0));
  params.SetEXIF_GPSDestBearing(GetRational(gps, 24, 0));
  params.SetEXIF_GPSDestDistance(GetRational(gps, 26, 0));
}

void WriteInteropDirectory(const TIFFDirectory& interop, TIOParamsVals& params) {
  params.SetEXIF_InteropIndex(GetString(interop, kInteropIndex, true));
  // Unlike the other version fields, this one keeps the bytes after a zero byte.
  params.SetEXIF_InteropVersion(GetMiniString(interop, kInteropVersion, false));
}

}  // namespace

// The four directories are written in this order, each on its own. A directory with no entries
// finds no tags, so every field it feeds gets its default, the user comment gets the Unicode code
// with empty text, and an Exif directory with no stream writes no maker note.
void WriteTIFFExifParams(const TTIFFImageDirectories& directories, const TTIFFVars& vars,
                         TIOParamsVals& params) {
  WriteImageDirectoryExif(directories.Image, vars, params);
  WriteExifDirectory(directories.Exif, params);
  WriteGPSDirectory(directories.Gps, params);
  WriteInteropDirectory(directories.Interop, params);
}

}  // namespace tw
