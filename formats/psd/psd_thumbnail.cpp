#include "formats/psd/psd_thumbnail.h"

#include "formats/jpeg/jpeg_reader.h"
#include "imageio/img_stream.h"

namespace tw {

namespace {
constexpr size_t kThumbnailHeaderSize = 28;
}

void LoadPSDThumbnail(TPSDReadState& state, std::span<const uint8_t> data) {
  if (data.size() < kThumbnailHeaderSize) return;
  // The header's format field is not consulted: the data is taken as JPEG.
  TImgMemStream jpeg = TImgMemStream::View(data.subspan(kThumbnailHeaderSize));
  TImgBitmap& thumbnail = state.params.EnsureEXIF_Bitmap();
  {
    // A profile or metadata of the thumbnail must not reach the document's record.
    TIOParamsVals thumbnailParams;
    bool thumbnailFailed = false;
    TProgressRec thumbnailProgress(thumbnailFailed);
    TJpegReadOptions options;
    options.Metadata = false;
    ReadJpegStream(jpeg, nullptr, &thumbnail, thumbnailParams.IsNativePixelFormat, options,
                   thumbnailProgress, thumbnailParams);
  }
  if (state.params.GetThumbnail() && state.bitmap) {
    state.bitmap->Assign(thumbnail);
    state.loadLayers = false;
    state.thumbnailLoaded = true;
  }
}

}  // namespace tw
