/*
 * Backs an 8-bit mask with one byte per pixel, counted against an optional decode budget.
 */
#include "imageio/mask.h"

#include <new>

namespace tw {

bool TImgMask::Allocate(int width, int height, TMemoryBudget* budget) {
  // The old pixels and reservation go first, so any failure below leaves an empty, unreserved
  // mask.
  fData.clear();
  fData.shrink_to_fit();
  fReservation.Reset();
  fWidth = fHeight = 0;
  if (width <= 0 || height <= 0) return false;
  if (!fReservation.Take(budget, static_cast<uint64_t>(width) * static_cast<uint64_t>(height)))
    return false;
  try {
    fData.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 255);
  } catch (const std::bad_alloc&) {
    return false;
  }
  fWidth = width;
  fHeight = height;
  fFull = true;
  return true;
}

}  // namespace tw
