// The decoded image: width, height, pixel format and pixel rows addressed top row first,
// stored bottom-up like a device-independent bitmap. Readers decode into it; the dominant
// colour counts it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "imageio/memory_budget.h"
#include "platform/pixel_memory.h"

namespace tw {

// One colour in the byte order of 24-bit rows: blue, green, red.
struct TRGB {
  uint8_t b = 0;
  uint8_t g = 0;
  uint8_t r = 0;
  friend bool operator==(const TRGB&, const TRGB&) = default;
};

enum TImgPixelFormat {
  pfNull,
  pf1g,
  pf8p,
  pf8g,
  pf16g,
  pf24RGB,
  pf32f,
  pfCMYK,
  pf48RGB,
  pfCIELab,
  pf32RGB,
};

// Where the pixels live. locTBitmap is the storage of the off-screen view: it refuses the
// formats a screen bitmap cannot hold and turns 16-bit gray into 8-bit gray.
enum TImgLocation { locMemory, locFile, locTBitmap };
enum TImgBitmapOrigin { orgBOTTOMLEFT, orgTOPLEFT };

int BitsPerPixel(TImgPixelFormat format);
int ChannelsPerPixel(TImgPixelFormat format);
// Bytes one row of width pixels of format takes, padded to a whole multiple of bitAlignment
// bits (8: rows without padding).
int64_t RowBytes(int width, TImgPixelFormat format, int bitAlignment = 8);
// Whether the off-screen view's bitmap (locTBitmap) of width x height pixels of format could
// be had: its rows, padded to 32 bits, must fit in physical memory.
bool ScreenBitmapFits(int width, int height, TImgPixelFormat format);

class TImgBitmap {
 public:
  // An empty bitmap (pfNull, 0 x 0) that prefers the given location.
  explicit TImgBitmap(TImgLocation location = locFile);
  ~TImgBitmap();
  TImgBitmap(const TImgBitmap&) = delete;
  TImgBitmap& operator=(const TImgBitmap&) = delete;

  int Width() const { return fWidth; }
  int Height() const { return fHeight; }
  int BitCount() const { return fBitCount; }
  int ChannelCount() const { return fChannelCount; }
  int64_t RowLen() const { return fRowLen; }
  TImgPixelFormat PixelFormat() const { return fPixelFormat; }
  TImgLocation Location() const { return fLocation; }
  TImgBitmapOrigin Origin() const { return fOrigin; }
  int64_t MinFileSize() const { return fMinFileSize; }
  bool IsAlphaChannelBitmap() const { return fIsAlpha; }

  // Address of image row `row` (0 = top); nullptr for a row outside 0 .. Height() - 1.
  uint8_t* GetScanLine(int row);
  const uint8_t* GetScanLine(int row) const;

  // Allocates zeroed storage for width x height pixels of `format`. Asking again for the same
  // size and format keeps the pixels (readers fill one channel per call). False, and a 0 x 0
  // bitmap, when the storage cannot be had or the location refuses the format.
  bool Allocate(int width, int height, TImgPixelFormat format);
  // Releases the pixels (and the alpha channel when asked); the bitmap becomes 0 x 0.
  void FreeImage(bool freeAlpha);
  bool IsEmpty() const;

  // The alpha channel (pf8g, same size, 255 = opaque), created fully opaque on first access.
  TImgBitmap& AlphaChannel();
  bool HasAlphaChannel() const { return fAlphaChannel != nullptr; }
  // Drops the alpha channel; with merge (24-bit only) the pixels are first blended over
  // the background colour.
  void RemoveAlphaChannel(bool merge, TRGB background = {});
  // Takes over another bitmap's alpha channel (or none).
  void SetAlphaChannel(std::unique_ptr<TImgBitmap> alpha);

  // Copies size, format, pixels, palette and alpha channel of source.
  void Assign(const TImgBitmap& source);
  // The same result as Assign, but moves source's pixels instead of copying them (source is
  // left empty), so a decoded picture never exists twice.
  void TakeOver(TImgBitmap& source);
  // Converts the pixels to another format (to pf24RGB from every format).
  void SetPixelFormat(TImgPixelFormat format);
  // Fills this bitmap, already allocated in its new format with the size of source, from
  // source in its old format. Defined with the colour conversions.
  void CopyAndConvertFormat(const TImgBitmap& source);

  // Changes the size keeping the content at the top left; new pixels are zero. False when
  // the storage cannot be had (the bitmap is then unchanged).
  bool Resize(int width, int height);
  // Sets every pixel byte to value.
  void Fill(uint8_t value);

  // The 256-entry palette of pf8p bitmaps.
  TRGB GetPalette(int index) const;
  void SetPalette(int index, TRGB color);
  TRGB* PaletteBuffer() { return fRGBPalette.empty() ? nullptr : fRGBPalette.data(); }
  int PaletteLength() const { return static_cast<int>(fRGBPalette.size()); }

  // Exchanges the whole content (pixels, palette, alpha) with another bitmap. The pixels'
  // reservation goes with them; each bitmap keeps its budget for later allocations.
  void Swap(TImgBitmap& other) noexcept;

  // The budget the pixel storage is reserved from before it is allocated (none: allocations
  // are not counted). Storage held now is counted from then on when the budget allows it;
  // with none, what was counted is released (the storage stays). Allocations the budget
  // refuses fail as storage that cannot be had.
  void SetMemoryBudget(TMemoryBudget* budget);
  TMemoryBudget* MemoryBudget() const { return fBudget; }

 private:
  // Reserves size bytes of the budget, then stores them.
  bool AllocateStorage(size_t size);
  bool StoreIn(size_t size);
  size_t StorageRow(int row) const;

  std::vector<TRGB> fRGBPalette;
  std::unique_ptr<TImgBitmap> fAlphaChannel;
  std::unique_ptr<TPixelMemory> fMemory;
  TMemoryBudget* fBudget = nullptr;  // unowned
  TBudgetReservation fReservation;   // what fMemory holds of a budget
  TImgBitmapOrigin fOrigin = orgBOTTOMLEFT;
  int fWidth = 0;
  int fHeight = 0;
  int fBitCount = 0;
  int fChannelCount = 0;
  int64_t fRowLen = 0;
  TImgPixelFormat fPixelFormat = pfNull;
  TImgLocation fLocation = locFile;
  int64_t fMinFileSize = 0;
  int fBitAlignment = 32;
  bool fFullReallocate = true;
  bool fIsAlpha = false;
};

}  // namespace tw
