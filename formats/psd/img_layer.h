// A layer that the PSD reader fills when it reads layers.
#pragma once

#include <string>

#include "imageio/bitmap.h"

namespace tw {

class TImgLayer {
 public:
  TImgLayer() : fBitmap(locMemory) {}
  TImgBitmap& Bitmap() { return fBitmap; }
  const TImgBitmap& Bitmap() const { return fBitmap; }

  int PosX = 0;
  int PosY = 0;
  double Opacity = 1.0;
  std::string Name;
  bool Visible = true;
  bool Cropped = false;
  bool IsMask = false;

 private:
  TImgBitmap fBitmap;
};

}  // namespace tw
