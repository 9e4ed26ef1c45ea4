#include "imageio/params.h"

#include <cmath>
#include <limits>

#include "icc/img_icc.h"
#include "imageio/global_settings.h"

namespace tw {

namespace {

// A resolution read from a file may be any number: beyond the range of int it is cut to the
// nearest end, and a value that is not a number counts as 0.
int ResolutionToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  if (value <= static_cast<double>(std::numeric_limits<int>::min()))
    return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

}  // namespace

TIOParamsVals::TIOParamsVals(TImageIO* owner) : fOwner(owner) {
  ApplyDefaults();
}

TIOParamsVals::~TIOParamsVals() = default;

void TIOParamsVals::ApplyDefaults() {
  // The resolution comes first and the EXIF reset after it, so a new record has DpiX 300 but
  // EXIF_XResolution 0; likewise TIFF_Orientation 1 but EXIF_Orientation 0.
  const TImgGlobalSettings& settings = ImgGlobalSettings();
  fDpiX = settings.DefaultDPIX;
  fDpiY = settings.DefaultDPIY;
  fTIFF_LZWDecompFunc = DefTIFF_LZWDECOMPFUNC;
  fTIFF_Orientation = 1;
  ResetEXIF();
}

void TIOParamsVals::ResetInfo() {
  fIPTC_Info.Clear();
  fImagingAnnotations.clear();
  fJPEG_MarkerList.Clear();
  ResetEXIF();
  fTIFF_DocumentName.clear();
  fTIFF_ImageDescription.clear();
  fTIFF_PageName.clear();
  fXMP_Info.clear();
  fInputICCProfile.reset();
}

void TIOParamsVals::ResetEXIF() {
  fExif = TExifValues{};
  fEXIF_Orientation = 0;
  fEXIF_XResolution = 0;
  fEXIF_YResolution = 0;
  FreeEXIF_Bitmap();
  // The EXIF block of a JPEG is kept among the markers: drop the first APP1 that holds one.
  for (int i = 0; i < fJPEG_MarkerList.Count(); ++i) {
    if (fJPEG_MarkerList.GetMarkerType(i) != 0xE1) continue;
    const auto data = fJPEG_MarkerList.GetMarkerData(i);
    if (data.size() >= 5 && data[0] == 'E' && data[1] == 'x' && data[2] == 'i' && data[3] == 'f' &&
        data[4] == 0) {
      fJPEG_MarkerList.DeleteMarker(i);
      break;
    }
  }
}

void TIOParamsVals::SetDpiX(int value) {
  fDpiX = value;
  fEXIF_XResolution = value;
  if (fOnResolution) fOnResolution(fDpiX, fDpiY);
}

void TIOParamsVals::SetDpiY(int value) {
  fDpiY = value;
  fEXIF_YResolution = value;
  if (fOnResolution) fOnResolution(fDpiX, fDpiY);
}

void TIOParamsVals::SetEXIF_XResolution(double value) {
  SetDpiX(ResolutionToInt(value));
  fEXIF_XResolution = value;
}

void TIOParamsVals::SetEXIF_YResolution(double value) {
  SetDpiY(ResolutionToInt(value));
  fEXIF_YResolution = value;
}

TImgICC& TIOParamsVals::InputICCProfile() {
  if (!fInputICCProfile) fInputICCProfile = std::make_unique<TImgICC>();
  return *fInputICCProfile;
}

void TIOParamsVals::FreeInputICCProfile() {
  fInputICCProfile.reset();
}

TImgICC& TIOParamsVals::OutputICCProfile() {
  if (!fOutputICCProfile) fOutputICCProfile = std::make_unique<TImgICC>();
  return *fOutputICCProfile;
}

TImgICC& TIOParamsVals::DefaultICCProfile() {
  if (!fDefaultICCProfile) fDefaultICCProfile = std::make_unique<TImgICC>();
  return *fDefaultICCProfile;
}

TImgBitmap& TIOParamsVals::EnsureEXIF_Bitmap() {
  fEXIF_BitmapLoader = nullptr;
  if (!fEXIF_Bitmap) fEXIF_Bitmap = std::make_unique<TImgBitmap>(locMemory);
  return *fEXIF_Bitmap;
}

TImgBitmap* TIOParamsVals::EXIF_Bitmap() const {
  if (fEXIF_BitmapLoader && fEXIF_Bitmap) {
    // Taken out first: the loader runs once, even when it fails.
    const std::function<void(TImgBitmap&)> loader = std::move(fEXIF_BitmapLoader);
    fEXIF_BitmapLoader = nullptr;
    loader(*fEXIF_Bitmap);
  }
  return fEXIF_Bitmap.get();
}

void TIOParamsVals::SetEXIF_BitmapLoader(std::function<void(TImgBitmap&)> loader) {
  EnsureEXIF_Bitmap();
  fEXIF_BitmapLoader = std::move(loader);
}

void TIOParamsVals::AssignEXIF(const TIOParamsVals& source) {
  fExif = source.fExif;
  SetEXIF_Orientation(source.fEXIF_Orientation);
  SetEXIF_XResolution(source.fEXIF_XResolution);
  SetEXIF_YResolution(source.fEXIF_YResolution);
}

}  // namespace tw
