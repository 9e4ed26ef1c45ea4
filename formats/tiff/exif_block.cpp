// The EXIF block of a JPEG APP1 marker: its TIFF structure read into a scratch record, the
// EXIF values copied to the caller's record, and the thumbnail of its second directory.
#include <algorithm>
#include <cstring>
#include <exception>

#include "formats/tiff/orientation.h"
#include "formats/tiff/tiff_reader.h"

namespace tw {

namespace {

// "Exif", a zero byte, and a pad byte precede the TIFF header.
constexpr size_t kExifPrefixLength = 6;

bool IsExifPayload(const uint8_t* data, size_t length) {
  return data && length >= 5 && std::memcmp(data, "Exif\0", 5) == 0;
}

// Decodes the thumbnail directory (image 1) into thumbnail; false when that fails.
bool ReadThumbnail(TImgMemStream& stream, TIOParamsVals& scratch, TImgBitmap& thumbnail) {
  bool aborting = false;
  TProgressRec progress(aborting);
  scratch.SetImageIndex(1);
  stream.SetPosition(0);
  TTIFFReadOptions options;
  options.ParamsOnly = false;
  options.RelativeOffsets = true;
  options.IgnoreAlpha = true;
  options.IsThumbnail = true;
  int imageCount = 0;
  try {
    ReadTIFFStream(&thumbnail, stream, imageCount, &scratch, progress, options);
  } catch (const std::exception&) {
    // A thumbnail too large for memory, or a decoder failure: there is no thumbnail.
    return false;
  }
  return !aborting;
}

}  // namespace

bool ReadExifBlock(const uint8_t* data, size_t length, TIOParamsVals& params) {
  if (!IsExifPayload(data, length)) return false;
  TIOParamsVals scratch(params.Owner());
  const size_t tiffLength = length > kExifPrefixLength ? length - kExifPrefixLength : 0;
  TImgMemStream stream = TImgMemStream::View({data + std::min(length, kExifPrefixLength), tiffLength});

  bool aborting = false;
  TProgressRec progress(aborting);
  TImgBitmap& thumbnail = params.EnsureEXIF_Bitmap();
  thumbnail.FreeImage(true);

  TTIFFReadOptions tagPass;
  tagPass.ParamsOnly = true;
  tagPass.RelativeOffsets = true;
  tagPass.IgnoreAlpha = true;
  tagPass.IsExifBlock = true;
  int imageCount = 0;
  ReadTIFFStream(nullptr, stream, imageCount, &scratch, progress, tagPass);

  params.AssignEXIF(scratch);
  params.SetEXIF_ImageDescription(scratch.TIFF_ImageDescription());
  params.SetEXIF_HasEXIFData(true);

  if (!ReadThumbnail(stream, scratch, thumbnail)) thumbnail.FreeImage(true);
  TransformByOrientation(thumbnail, params.TIFF_Orientation());
  return true;
}

}  // namespace tw
