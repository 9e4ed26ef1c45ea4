/*
 * Pixel storage for an image of one pixel format, kept in process memory, in a temporary file or
 * as a screen bitmap (locTBitmap), with an optional separate bitmap marked as its alpha channel.
 * Allocate derives the row length from width, bits per pixel and bit alignment, and checks the
 * byte count for overflow. It then reserves that count against an optional memory budget and lets
 * StoreIn choose memory or file by the minimum file size. Rows are reached through GetScanLine,
 * which maps a logical row to its storage row by location and origin. Assign, SetPixelFormat and
 * Resize rebuild the storage through Allocate, and TakeOver hands it over with Swap.
 */
#include "imageio/bitmap.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "imageio/global_settings.h"
#include "platform/system_memory.h"

namespace tw {
namespace {

struct TFormatShape {
  int bits;
  int channels;
};

TFormatShape ShapeOf(TImgPixelFormat format) {
  switch (format) {
    case pf1g:
      return {1, 1};
    case pf8p:
      return {8, 1};
    case pf8g:
      return {8, 1};
    case pf16g:
      return {16, 1};
    case pf24RGB:
      return {24, 3};
    case pf32f:
      return {32, 1};
    case pfCMYK:
      return {32, 4};
    case pf48RGB:
      return {48, 3};
    case pfCIELab:
      return {24, 3};
    case pf32RGB:
      return {32, 4};
    case pfNull:
      break;
  }
  // pfNull and any other value give 0 bits, which RowBytes turns into zero-length rows.
  return {0, 0};
}

int64_t DefaultMinFileSize() {
  const int64_t configured = ImgGlobalSettings().DefMinFileSize;
  // -1 means the size is derived from physical memory. When that is unknown, 0x2000000 bytes (32
  // MiB) are used; otherwise the total is divided by 1.1, so 11 GB gives 10 GB.
  if (configured != -1) return configured;
  const uint64_t total = TotalPhysicalMemory();
  if (total == 0) return 0x2000000;
  return static_cast<int64_t>(static_cast<double>(total) / 1.1);
}

// Screen bitmaps hold 1, 8, 24 and 32 bits per pixel only.
bool ScreenBitmapHolds(TImgPixelFormat format) {
  return format == pf1g || format == pf8p || format == pf8g || format == pf24RGB ||
         format == pf32RGB;
}

// A screen bitmap takes memory the machine really has: no larger than its physical memory
// (when that is known).
bool FitsInPhysicalMemory(uint64_t bytes) {
  const uint64_t total = TotalPhysicalMemory();
  return total == 0 || bytes <= total;
}

}  // namespace

int BitsPerPixel(TImgPixelFormat format) {
  return ShapeOf(format).bits;
}
int ChannelsPerPixel(TImgPixelFormat format) {
  return ShapeOf(format).channels;
}

int64_t RowBytes(int width, TImgPixelFormat format, int bitAlignment) {
  const int64_t align = bitAlignment;
  // Rounds the row's bits up to whole alignment units, then converts them to bytes. For width 10,
  // pf24RGB and alignment 32: 240 bits become (240 + 31) / 32 = 8 units of 4 bytes, so 32 bytes.
  // bitAlignment must be a positive multiple of 8.
  return ((static_cast<int64_t>(width) * ShapeOf(format).bits + align - 1) / align) * (align / 8);
}

bool ScreenBitmapFits(int width, int height, TImgPixelFormat format) {
  const int64_t rowLen = RowBytes(width, format, 32);
  // Refuses heights whose byte count would overflow int64.
  if (rowLen > 0 && height > std::numeric_limits<int64_t>::max() / rowLen) return false;
  return FitsInPhysicalMemory(static_cast<uint64_t>(rowLen * height));
}

TImgBitmap::TImgBitmap(TImgLocation location)
    : fLocation(location), fMinFileSize(DefaultMinFileSize()) {}

TImgBitmap::~TImgBitmap() = default;

size_t TImgBitmap::StorageRow(int row) const {
  // Memory rows are stored bottom-up; file rows top-down.
  if (fLocation == locFile) return static_cast<size_t>(row);
  // With fHeight 4, orgTOPLEFT maps row 0 to mirrored 3 and storage row 0; any other origin maps
  // row 0 to storage row 3.
  const int mirrored = fOrigin == orgTOPLEFT ? fHeight - row - 1 : row;
  return static_cast<size_t>(fHeight - mirrored - 1);
}

uint8_t* TImgBitmap::GetScanLine(int row) {
  // Null when there is no storage or the row lies outside 0..fHeight-1.
  if (!fMemory || row < 0 || row >= fHeight) return nullptr;
  return fMemory->Data() + StorageRow(row) * static_cast<size_t>(fRowLen);
}

const uint8_t* TImgBitmap::GetScanLine(int row) const {
  // Shares the bounds checks of the non-const overload, which only computes an address.
  return const_cast<TImgBitmap*>(this)->GetScanLine(row);
}

bool TImgBitmap::AllocateStorage(size_t size) {
  // The budget is charged first; when no storage follows, the charge is given back so the bitmap
  // holds no reservation without pixels.
  if (!fReservation.Take(fBudget, size)) return false;
  if (StoreIn(size)) return true;
  fReservation.Reset();
  return false;
}

bool TImgBitmap::StoreIn(size_t size) {
  if (fLocation == locTBitmap) {
    // Screen bitmaps never go to a file and are refused when larger than physical memory.
    if (!FitsInPhysicalMemory(size)) return false;
    fMemory = TPixelMemory::InMemory(size);
    return fMemory != nullptr;
  }
  // Size alone decides: at or below fMinFileSize the pixels go to memory, above it to a file. With
  // a 32 MiB minimum, a 40 MiB image goes to a file.
  if (fLocation == locFile && static_cast<int64_t>(size) <= fMinFileSize) fLocation = locMemory;
  if (fLocation == locMemory && static_cast<int64_t>(size) > fMinFileSize) fLocation = locFile;
  if (fLocation == locFile) {
    fMemory = TPixelMemory::InTempFile(size);
    if (fMemory) return true;
    // A temporary file that cannot be made falls back to memory.
    fLocation = locMemory;
  }
  fMemory = TPixelMemory::InMemory(size);
  if (fMemory) return true;
  // When memory fails, a file is tried only if the global setting allows it.
  if (ImgGlobalSettings().AutoLocateOnDisk) {
    fLocation = locFile;
    fMemory = TPixelMemory::InTempFile(size);
  }
  return fMemory != nullptr;
}

bool TImgBitmap::Allocate(int width, int height, TImgPixelFormat format) {
  // The same shape with existing storage is kept as it is, pixels, palette and alpha included,
  // unless a full reallocation was asked for.
  if (!fFullReallocate && width == fWidth && height == fHeight && format == fPixelFormat && fMemory)
    return true;
  // Both branches drop the alpha channel before the pixels and palette are freed.
  if (fLocation == locTBitmap)
    fAlphaChannel.reset();
  else
    FreeImage(true);
  FreeImage(false);
  fFullReallocate = false;

  if (fLocation == locTBitmap) {
    // Screen bitmaps cannot hold 16-bit grey, so it becomes 8-bit grey.
    if (format == pf16g) format = pf8g;
    if (!ScreenBitmapHolds(format)) return false;
  }
  // A refusal from here on leaves the bitmap empty, since its old storage has already been freed.
  if (width < 0 || height < 0 || format == pfNull) return false;
  const TFormatShape shape = ShapeOf(format);
  const int64_t rowLen = RowBytes(width, format, fBitAlignment);
  if (rowLen > 0 && height > std::numeric_limits<int64_t>::max() / rowLen) return false;
  const int64_t size = rowLen * height;
  // Sizes above half the size_t range are refused.
  if (static_cast<uint64_t>(size) > std::numeric_limits<size_t>::max() / 2) return false;

  fWidth = width;
  fHeight = height;
  fPixelFormat = format;
  fBitCount = shape.bits;
  fChannelCount = shape.channels;
  fRowLen = rowLen;
  if (!AllocateStorage(static_cast<size_t>(size))) {
    // Clears the shape fields set just above, so a failed allocation reads as empty.
    FreeImage(false);
    return false;
  }
  // Palette bitmaps start with 256 zero-initialised entries.
  if (format == pf8p) fRGBPalette.assign(256, TRGB{});
  return true;
}

void TImgBitmap::FreeImage(bool freeAlpha) {
  fMemory.reset();
  fReservation.Reset();
  fRGBPalette.clear();
  if (freeAlpha) fAlphaChannel.reset();
  fWidth = fHeight = 0;
  fBitCount = fChannelCount = 0;
  fRowLen = 0;
  fPixelFormat = pfNull;
}

bool TImgBitmap::IsEmpty() const {
  return fWidth == 0 || fHeight == 0 || fRowLen == 0 || fBitCount == 0;
}

TImgBitmap& TImgBitmap::AlphaChannel() {
  if (!fAlphaChannel) {
    // A screen bitmap's alpha is kept in memory. A new alpha starts fully opaque at 255; if it
    // cannot be allocated, an empty alpha is still kept and returned.
    auto alpha = std::make_unique<TImgBitmap>(fLocation == locTBitmap ? locMemory : fLocation);
    alpha->fIsAlpha = true;
    if (alpha->Allocate(fWidth, fHeight, pf8g)) alpha->Fill(255);
    fAlphaChannel = std::move(alpha);
  }
  return *fAlphaChannel;
}

void TImgBitmap::SetAlphaChannel(std::unique_ptr<TImgBitmap> alpha) {
  if (alpha) alpha->fIsAlpha = true;
  fAlphaChannel = std::move(alpha);
}

void TImgBitmap::RemoveAlphaChannel(bool merge, TRGB background) {
  if (!fAlphaChannel) return;
  // Only pf24RGB images with an alpha of the same size are blended; otherwise the alpha is just
  // dropped.
  if (merge && fPixelFormat == pf24RGB && fAlphaChannel->Width() == fWidth &&
      fAlphaChannel->Height() == fHeight) {
    for (int y = 0; y < fHeight; ++y) {
      uint8_t* px = GetScanLine(y);
      const uint8_t* alpha = fAlphaChannel->GetScanLine(y);
      for (int x = 0; x < fWidth; ++x, px += 3) {
        const int a = alpha[x];
        // Background channels in b, g, r order, matching the pixels' byte order.
        const int bg[3] = {background.b, background.g, background.r};
        for (int c = 0; c < 3; ++c)
          px[c] = static_cast<uint8_t>(bg[c] + (((px[c] - bg[c]) * a * 1024) >> 18));
      }
    }
  }
  fAlphaChannel.reset();
}

void TImgBitmap::Assign(const TImgBitmap& source) {
  if (&source == this) return;
  // Forces fresh storage even when the shape already matches.
  fFullReallocate = true;
  if (!Allocate(source.fWidth, source.fHeight, source.fPixelFormat)) return;
  // Rows are copied up to the shorter row length, since the two bit alignments may differ.
  const size_t copy = static_cast<size_t>(std::min(fRowLen, source.fRowLen));
  for (int y = 0; y < fHeight; ++y) std::memcpy(GetScanLine(y), source.GetScanLine(y), copy);
  fRGBPalette = source.fRGBPalette;
  if (source.fAlphaChannel) {
    // The copied alpha always lives in memory.
    auto alpha = std::make_unique<TImgBitmap>(locMemory);
    alpha->Assign(*source.fAlphaChannel);
    SetAlphaChannel(std::move(alpha));
  } else {
    fAlphaChannel.reset();
  }
}

void TImgBitmap::TakeOver(TImgBitmap& source) {
  if (&source == this) return;
  if (fLocation == locTBitmap && !ScreenBitmapHolds(source.fPixelFormat)) {
    // Assign copies the pixels through Allocate, which refuses formats a screen bitmap cannot
    // hold.
    Assign(source);  // refused exactly as an allocation in this location is
    return;
  }
  const TImgLocation location = fLocation;
  FreeImage(true);
  // After FreeImage, Swap hands source an empty image and takes source's location, which is set
  // back to locTBitmap for screen bitmaps.
  Swap(source);
  if (location == locTBitmap) fLocation = locTBitmap;
  fFullReallocate = false;
  if (fAlphaChannel) fAlphaChannel->fIsAlpha = true;
}

void TImgBitmap::SetPixelFormat(TImgPixelFormat format) {
  if (format == fPixelFormat || IsEmpty()) return;
  TImgBitmap source(locMemory);
  Swap(source);
  // The location moves back so the new storage is placed like the old; the old pixels stay in
  // `source` until it goes out of scope at the end of the method.
  fLocation = source.fLocation;
  source.fLocation = locMemory;
  fFullReallocate = true;
  if (!Allocate(source.fWidth, source.fHeight, format)) return;
  CopyAndConvertFormat(source);
}

bool TImgBitmap::Resize(int width, int height) {
  if (width == fWidth && height == fHeight) return true;
  TImgBitmap resized(fLocation == locTBitmap ? locTBitmap : locMemory);
  // While the pixels are copied, the budget is charged for both the old and the new storage.
  resized.fBudget = fBudget;  // both are held while the pixels are copied
  if (!resized.Allocate(width, height, fPixelFormat)) return false;
  const size_t copy = static_cast<size_t>(std::min(fRowLen, resized.fRowLen));
  // Rows up to the smaller height are copied.
  for (int y = 0; y < std::min(fHeight, height); ++y)
    std::memcpy(resized.GetScanLine(y), GetScanLine(y), copy);
  resized.fRGBPalette = fRGBPalette;
  // Taken out first; otherwise Swap would give it to `resized`, which is destroyed on return. If
  // the alpha cannot be resized, it is dropped.
  auto alpha = std::move(fAlphaChannel);
  Swap(resized);
  if (alpha && alpha->Resize(width, height)) SetAlphaChannel(std::move(alpha));
  return true;
}

void TImgBitmap::Fill(uint8_t value) {
  // Writes the whole storage, row padding included.
  if (fMemory) std::memset(fMemory->Data(), value, fMemory->Size());
}

TRGB TImgBitmap::GetPalette(int index) const {
  // Out-of-range indices read as a zero-initialised colour and are ignored on writes.
  if (index < 0 || index >= PaletteLength()) return {};
  return fRGBPalette[static_cast<size_t>(index)];
}

void TImgBitmap::SetPalette(int index, TRGB color) {
  if (index >= 0 && index < PaletteLength()) fRGBPalette[static_cast<size_t>(index)] = color;
}

// fBudget and fIsAlpha are not swapped and stay with each object.
void TImgBitmap::Swap(TImgBitmap& other) noexcept {
  std::swap(fRGBPalette, other.fRGBPalette);
  std::swap(fAlphaChannel, other.fAlphaChannel);
  std::swap(fMemory, other.fMemory);
  std::swap(fReservation, other.fReservation);
  std::swap(fOrigin, other.fOrigin);
  std::swap(fWidth, other.fWidth);
  std::swap(fHeight, other.fHeight);
  std::swap(fBitCount, other.fBitCount);
  std::swap(fChannelCount, other.fChannelCount);
  std::swap(fRowLen, other.fRowLen);
  std::swap(fPixelFormat, other.fPixelFormat);
  std::swap(fLocation, other.fLocation);
  std::swap(fMinFileSize, other.fMinFileSize);
  std::swap(fBitAlignment, other.fBitAlignment);
  std::swap(fFullReallocate, other.fFullReallocate);
}

void TImgBitmap::SetMemoryBudget(TMemoryBudget* budget) {
  fBudget = budget;
  fReservation.Reset();
  // Existing storage is charged to the new budget.
  if (fMemory && budget != nullptr) fReservation.Take(budget, fMemory->Size());
}

}  // namespace tw
