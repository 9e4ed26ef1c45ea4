#include "formats/jpeg/jpeg_metadata.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "formats/exif/exif_block.h"
#include "icc/img_icc.h"

namespace tw {
namespace {

constexpr uint8_t kApp1 = 0xE1;
constexpr uint8_t kApp13 = 0xED;
// XMP packets start with this namespace text and its zero; the first 24 bytes identify it.
constexpr char kXmpNamespace[] = "http://ns.adobe.com/xap/1.0/";
constexpr size_t kXmpPrefixLength = 24;
constexpr size_t kXmpMinPayload = 30;

// Truncates toward zero into int; values an int cannot hold (or not numbers) give 0 or the
// nearest limit instead of undefined behaviour.
int TruncateToInt(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kMax = std::numeric_limits<int>::max();
  constexpr double kMin = std::numeric_limits<int>::min();
  return static_cast<int>(std::clamp(std::trunc(value), kMin, kMax));
}

}  // namespace

void ReadJpegIPTC(TIOParamsVals& params) {
  const TImgMarkerList& markers = params.JPEG_MarkerList();
  for (int i = 0; i < markers.Count(); ++i) {
    if (markers.GetMarkerType(i) != kApp13) continue;
    const auto data = markers.GetMarkerData(i);
    if (params.IPTC_Info().LoadFromStandardBuffer(data.data(), data.size())) return;
  }
}

bool ReadJpegEXIF(TIOParamsVals& params) {
  const int jfifDpiX = params.DpiX();
  const int jfifDpiY = params.DpiY();
  const TImgMarkerList& markers = params.JPEG_MarkerList();
  bool accepted = false;
  for (int i = 0; i < markers.Count() && !accepted; ++i) {
    if (markers.GetMarkerType(i) != kApp1) continue;
    // A copy: the EXIF reader resets EXIF values, which may drop this marker from the list.
    const auto marker = markers.GetMarkerData(i);
    accepted = ReadExifBlock(
        std::make_shared<const std::vector<uint8_t>>(marker.begin(), marker.end()), params);
  }
  if (!accepted) return false;

  // The setters also write the values back into EXIF_XResolution / EXIF_YResolution.
  if (jfifDpiX == 1 && jfifDpiY == 1) {
    // The EXIF block reader has already turned a centimetre resolution into dots per inch
    // (28 per cm arrives as 71.12); converting once more would report 180.
    params.SetDpiX(TruncateToInt(params.EXIF_XResolution()));
    params.SetDpiY(TruncateToInt(params.EXIF_YResolution()));
  } else {
    params.SetDpiX(jfifDpiX);
    params.SetDpiY(jfifDpiY);
  }
  return true;
}

void ReadJpegXMP(TIOParamsVals& params) {
  const TImgMarkerList& markers = params.JPEG_MarkerList();
  for (int i = 0; i < markers.Count(); ++i) {
    if (markers.GetMarkerType(i) != kApp1) continue;
    const std::span<const uint8_t> data = markers.GetMarkerData(i);
    if (data.size() < kXmpMinPayload) continue;
    if (std::memcmp(data.data(), kXmpNamespace, kXmpPrefixLength) != 0) continue;
    // The packet follows the zero that ends the namespace text.
    const auto zero = std::find(data.begin() + kXmpPrefixLength, data.end(), uint8_t{0});
    if (zero == data.end()) continue;
    params.SetXMP_Info(std::string(zero + 1, data.end()));
    return;
  }
}

bool ReadJpegMetadata(TIOParamsVals& params) {
  ReadJpegIPTC(params);
  const bool exif = ReadJpegEXIF(params);
  ReadJpegXMP(params);
  return exif;
}

void ApplyInteropProfileRule(TIOParamsVals& params) {
  if (params.EXIF_InteropIndex() == "R03" && !params.HasInputICCProfileObject())
    params.InputICCProfile().Assign_AdobeRGB1998();
}

}  // namespace tw
