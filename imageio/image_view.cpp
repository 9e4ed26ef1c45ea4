/*
 * Creates the view's bitmap in the screen-bitmap location, and its IO object on first request.
 */
#include "imageio/image_view.h"

namespace tw {

TImageView::TImageView() : fBitmap(locTBitmap) {}

TImageView::~TImageView() = default;

TImageIO& TImageView::IO() {
  if (!fIO) fIO = std::make_unique<TImageIO>(*this);
  return *fIO;
}

}  // namespace tw
