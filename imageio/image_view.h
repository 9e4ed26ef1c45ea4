// The off-screen view that holds a loaded picture: its IO object, its bitmap (kept in the
// screen-bitmap location, so loads end as 1-bit or 24-bit RGB) and whether an image was set.
#pragma once

#include <memory>

#include "imageio/bitmap.h"
#include "imageio/image_io.h"

namespace tw {

class TImageView {
 public:
  TImageView();
  ~TImageView();
  TImageView(const TImageView&) = delete;
  TImageView& operator=(const TImageView&) = delete;

  // The IO object, created on first use, loading into this view's bitmap.
  TImageIO& IO();
  TImgBitmap& ImgBitmap() { return fBitmap; }
  // Records that the view holds an image (the IO object's update calls it).
  void ImageChange() { fHasImage = true; }
  void SetResolution(int dpiX, int dpiY) {
    fDpiX = dpiX;
    fDpiY = dpiY;
  }
  // True when the load set no image or the image has no pixels; a 1 x 1 picture is a picture.
  bool IsEmpty2() const { return IsEmpty2(fBitmap.Width(), fBitmap.Height()); }
  // The same for a picture of that size that went elsewhere than the bitmap.
  bool IsEmpty2(int width, int height) const { return !fHasImage || width < 1 || height < 1; }

 private:
  TImgBitmap fBitmap;
  std::unique_ptr<TImageIO> fIO;
  bool fHasImage = false;
  int fDpiX = 0;
  int fDpiY = 0;
};

}  // namespace tw
