// The EXIF block of a JPEG APP1 marker: its TIFF structure read into a scratch record, the
// EXIF values copied to the caller's record, and the thumbnail of its second directory.
#include "formats/exif/exif_block.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <span>
#include <vector>

#include "formats/exif/orientation.h"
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

// The directories of the block read into scratch, as the tag pass sees them.
void ReadExifTags(TImgMemStream& stream, TIOParamsVals& scratch) {
  bool aborting = false;
  TProgressRec progress(aborting);
  TTIFFReadOptions tagPass;
  tagPass.ParamsOnly = true;
  tagPass.RelativeOffsets = true;
  tagPass.IgnoreAlpha = true;
  tagPass.IsExifBlock = true;
  int imageCount = 0;
  ReadTIFFStream(nullptr, stream, imageCount, &scratch, progress, tagPass);
}

TImgMemStream TiffPartOf(std::span<const uint8_t> block) {
  const size_t tiffLength = block.size() > kExifPrefixLength ? block.size() - kExifPrefixLength : 0;
  return TImgMemStream::View(
      {block.data() + std::min(block.size(), kExifPrefixLength), tiffLength});
}

}  // namespace

bool ReadExifBlock(const uint8_t* data, size_t length, TIOParamsVals& params) {
  if (!IsExifPayload(data, length)) return false;
  return ReadExifBlock(std::make_shared<const std::vector<uint8_t>>(data, data + length), params);
}

bool ReadExifBlock(std::shared_ptr<const std::vector<uint8_t>> block, TIOParamsVals& params) {
  if (!block || !IsExifPayload(block->data(), block->size())) return false;
  TIOParamsVals scratch(params.Owner());
  TImgMemStream stream = TiffPartOf(*block);
  params.EnsureEXIF_Bitmap().FreeImage(true);
  ReadExifTags(stream, scratch);

  params.AssignEXIF(scratch);
  params.SetEXIF_ImageDescription(scratch.TIFF_ImageDescription());
  params.SetEXIF_HasEXIFData(true);

  // No parameter depends on the thumbnail's pixels: it is decoded when first looked at, from
  // the block kept for it, exactly as it would have been here.
  params.SetEXIF_BitmapLoader([block = std::move(block), orientation = params.TIFF_Orientation(),
                               owner = params.Owner()](TImgBitmap& thumbnail) {
    TIOParamsVals thumbnailScratch(owner);
    TImgMemStream thumbnailStream = TiffPartOf(*block);
    ReadExifTags(thumbnailStream, thumbnailScratch);
    if (!ReadThumbnail(thumbnailStream, thumbnailScratch, thumbnail)) thumbnail.FreeImage(true);
    TransformByOrientation(thumbnail, orientation);
  });
  return true;
}

}  // namespace tw
