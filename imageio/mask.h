// An 8-bit transparency mask (255 = opaque) that the TIFF reader fills and the front end
// copies into the bitmap's alpha channel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imageio/memory_budget.h"

namespace tw {

class TImgMask {
 public:
  // Allocates width x height, every pixel opaque, reserved from budget when one is given;
  // false (and an empty mask) when too large or refused.
  bool Allocate(int width, int height, TMemoryBudget* budget = nullptr);
  int Width() const { return fWidth; }
  int Height() const { return fHeight; }
  // Row y (0 = top), or nullptr outside the mask.
  uint8_t* Row(int y) {
    return y >= 0 && y < fHeight
               ? fData.data() + static_cast<size_t>(y) * static_cast<size_t>(fWidth)
               : nullptr;
  }
  const uint8_t* Row(int y) const { return const_cast<TImgMask*>(this)->Row(y); }
  // Writes one pixel; positions outside the mask are ignored.
  void SetPixel(int x, int y, uint8_t alpha) {
    if (x >= 0 && x < fWidth && y >= 0 && y < fHeight)
      fData[static_cast<size_t>(y) * static_cast<size_t>(fWidth) + static_cast<size_t>(x)] = alpha;
  }
  // Stops counting the mask against the budget (it stays): for a mask that outlives it.
  void ReleaseBudget() { fReservation.Reset(); }
  // True while the mask is fully opaque (no alpha sample has been written).
  bool fFull = true;

 private:
  TBudgetReservation fReservation;  // fData's part of the decode's budget
  std::vector<uint8_t> fData;
  int fWidth = 0;
  int fHeight = 0;
};

}  // namespace tw
