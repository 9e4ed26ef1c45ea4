/*
 * Copies what libjpeg read from the header into the parameters record: the saved markers into the
 * marker list, and the JFIF density into the resolution.
 */
#include "formats/jpeg/jpeg_markers.h"

namespace tw {

void FillJpegMarkerList(jpeg_saved_marker_ptr markers, TImgMarkerList& list) {
  list.Clear();
  bool firstApp0Seen = false;
  for (jpeg_saved_marker_ptr marker = markers; marker; marker = marker->next) {
    if (marker->marker == JPEG_APP0 && !firstApp0Seen) {
      firstApp0Seen = true;
      continue;
    }
    list.AddMarker(marker->marker, marker->data, static_cast<int>(marker->data_length));
  }
}

void ApplyJfifDensity(int densityUnit, int xDensity, int yDensity, TIOParamsVals& params) {
  switch (densityUnit) {
    case 0:
    case 1:
      params.SetDpiX(xDensity);
      params.SetDpiY(yDensity);
      break;
    case 2:
      // Densities are 16-bit, so the products stay well inside int.
      params.SetDpiX(static_cast<int>(xDensity * 2.54));
      params.SetDpiY(static_cast<int>(yDensity * 2.54));
      break;
    default:
      break;
  }
}

}  // namespace tw
