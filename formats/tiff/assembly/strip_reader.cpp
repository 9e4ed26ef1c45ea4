#include "formats/tiff/assembly/strip_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "formats/tiff/assembly/assemble_rows.h"
#include "formats/tiff/assembly/tiff_layout.h"

namespace tw {

namespace {

constexpr int kUncompressed = 1;

// Reads the bytes of one strip or tile after reserving them from the decode's budget; the
// reservation is held until the next block is read or the reader ends.
class TBlockReader {
 public:
  TBlockReader(const TIFFDirectory& directory, const TTIFFVars& vars)
      : fDirectory(directory), fBudget(TIFFDecodeBudget(vars)) {}

  // Fills data with up to byteCount bytes at offset (relative to the base); a count of 0 means
  // "to the end of the stream". False, data empty, when the budget refuses the bytes.
  bool Read(uint32_t offset, int64_t byteCount, std::vector<uint8_t>& data) {
    data.clear();
    fHeld.Reset();
    const int64_t length = TIFFBlockLength(fDirectory, offset, byteCount);
    if (length <= 0) return true;
    if (!fHeld.Take(fBudget, static_cast<uint64_t>(length))) return false;
    TImgStream& stream = *fDirectory.Stream;
    stream.SetPosition(fDirectory.Base + static_cast<int64_t>(offset));
    data = stream.ReadBytes(length);
    return true;
  }

 private:
  const TIFFDirectory& fDirectory;
  TMemoryBudget* fBudget;  // unowned
  TBudgetReservation fHeld;
};

// Where a strip's rows are assembled: in place in the picture's bitmap, or in a band of one
// strip's rows that goes to the row sink, zero rows included, once the strip is done.
class TStripPlacement {
 public:
  explicit TStripPlacement(TImgBitmap& bitmap) : fBitmap(bitmap) {}
  TStripPlacement(TImgBitmap& band, TRowSink& sink, size_t rowBytes)
      : fBitmap(band), fSink(&sink), fRowBytes(rowBytes) {}

  TImgBitmap& Target() { return fBitmap; }
  int TargetRow(int64_t imageRow) const { return fSink ? 0 : static_cast<int>(imageRow); }
  void BeginStrip() {
    if (fSink) fBitmap.Fill(0);  // rows a strip does not fill stay black, as in a bitmap
  }
  void EndStrip(int rows) {
    if (!fSink) return;
    for (int r = 0; r < rows; ++r) {
      std::memcpy(fSink->NextRow(), fBitmap.GetScanLine(r), fRowBytes);
      fSink->CommitRow();
    }
  }

 private:
  TImgBitmap& fBitmap;
  TRowSink* fSink = nullptr;
  size_t fRowBytes = 0;
};

// A single uncompressed strip of 8-bit samples holding the whole image is read one row at a
// time, so that the whole strip is never held in memory.
void ReadStripByRows(const TIFFDirectory& directory, TTIFFVars& vars, TStripPlacement& place,
                     TProgressRec& progress, uint32_t offset, int64_t byteCount, int64_t rowBytes) {
  TImgStream& stream = *directory.Stream;
  const int64_t start = directory.Base + static_cast<int64_t>(offset);
  const int64_t available = std::max<int64_t>(0, std::min(byteCount, stream.Size() - start));
  stream.SetPosition(start);
  std::vector<uint8_t> row;
  int64_t consumed = 0;
  for (int r = 0; r < vars.ImageHeight && consumed < available; ++r) {
    row = stream.ReadBytes(std::min(rowBytes, available - consumed));
    if (row.empty()) break;
    consumed += static_cast<int64_t>(row.size());
    place.BeginStrip();
    AssembleRows(vars, place.Target(), place.TargetRow(r), progress, 1, vars.ImageWidth, row.size(),
                 row.data(), 0);
    place.EndStrip(1);
    if (progress.IsAborting()) break;
  }
}

void ReadChunkyStrips(const TIFFDirectory& directory, TTIFFVars& vars, TStripPlacement& place,
                      TProgressRec& progress) {
  const int64_t rowBytes = TIFFRowBytes(vars, vars.ImageWidth);
  const int rowsPerStrip = std::max(vars.RowsPerStrip, 1);
  TBlockReader blocks(directory, vars);
  std::vector<uint8_t> data;
  int64_t startRow = 0;
  for (size_t i = 0; i < vars.StripOffsets.size() && startRow < vars.ImageHeight; ++i) {
    int64_t byteCount = TIFFStripByteCount(vars, i, rowBytes);
    const uint32_t offset = vars.StripOffsets[i];
    const int rows = static_cast<int>(std::min<int64_t>(rowsPerStrip, vars.ImageHeight - startRow));
    if (vars.Compression == kUncompressed && vars.BitsPerSample == 8 &&
        vars.RowsPerStrip == vars.ImageHeight) {
      ReadStripByRows(directory, vars, place, progress, offset, byteCount, rowBytes);
    } else {
      if (!blocks.Read(offset, byteCount, data)) {
        progress.Fail(TFailure::fOutOfMemory,
                      "TIFF: no room in the memory budget for strip " + std::to_string(i));
        break;
      }
      place.BeginStrip();
      if (!data.empty())
        AssembleRows(vars, place.Target(), place.TargetRow(startRow), progress, rows,
                     vars.ImageWidth, data.size(), data.data(), 0);
      place.EndStrip(rows);
    }
    if (progress.IsAborting()) break;
    startRow += rowsPerStrip;
  }
}

void ReadPlanarStrips(const TIFFDirectory& directory, TTIFFVars& vars, TImgBitmap& bitmap,
                      TProgressRec& progress) {
  const int planesUsed = TIFFPlanesUsed(vars);
  if (planesUsed == 0) return;  // no writer for these planes: nothing is decoded
  const size_t samples = static_cast<size_t>(std::max(vars.SamplesPerPixel, 1));
  const size_t stripsPerPlane = vars.StripOffsets.size() / samples;
  const int64_t rowBytes = TIFFRowBytes(vars, vars.ImageWidth);
  const int rowsPerStrip = std::max(vars.RowsPerStrip, 1);
  int64_t startRow = 0;
  std::vector<TBlockReader> readers;
  readers.reserve(static_cast<size_t>(planesUsed));
  for (int s = 0; s < planesUsed; ++s) readers.emplace_back(directory, vars);
  for (size_t k = 0; k < stripsPerPlane && startRow < vars.ImageHeight; ++k) {
    std::vector<std::vector<uint8_t>> buffers(static_cast<size_t>(planesUsed));
    TPlanarStrip strip;
    strip.planes = planesUsed;
    for (size_t s = 0; s < buffers.size(); ++s) {
      const size_t index = k + s * stripsPerPlane;
      if (!readers[s].Read(vars.StripOffsets[index], TIFFStripByteCount(vars, index, rowBytes),
                           buffers[s])) {
        progress.Fail(TFailure::fOutOfMemory,
                      "TIFF: no room in the memory budget for strip " + std::to_string(index));
        return;
      }
      strip.datas[s] = buffers[s].data();
      strip.sizes[s] = buffers[s].size();
    }
    const int rows = static_cast<int>(std::min<int64_t>(rowsPerStrip, vars.ImageHeight - startRow));
    AssemblePlanarRows(vars, bitmap, static_cast<int>(startRow), progress, rows, vars.ImageWidth,
                       strip);
    if (progress.IsAborting()) break;
    startRow += rowsPerStrip;
  }
}

}  // namespace

TMemoryBudget* TIFFDecodeBudget(const TTIFFVars& vars) {
  return vars.RefParams != nullptr ? &vars.RefParams->MemoryBudget() : nullptr;
}

int64_t TIFFBlockLength(const TIFFDirectory& directory, uint32_t offset, int64_t byteCount) {
  if (directory.Stream == nullptr) return 0;
  const int64_t available =
      directory.Stream->Size() - (directory.Base + static_cast<int64_t>(offset));
  if (available <= 0) return 0;
  return byteCount <= 0 || byteCount > available ? available : byteCount;
}

int64_t TIFFByteCountAt(const std::vector<uint32_t>& counts, size_t index) {
  return index < counts.size() ? static_cast<int64_t>(counts[index]) : 0;
}

int64_t TIFFStripByteCount(const TTIFFVars& vars, size_t index, int64_t rowBytes) {
  int64_t count = TIFFByteCountAt(vars.StripByteCounts, index);
  // Row lengths beyond any real image are refused later; the cap keeps the product in range.
  constexpr int64_t kRowCap = int64_t{1} << 24;
  if (vars.Compression == kUncompressed)
    count = std::max(count, std::min(rowBytes, kRowCap) * std::max<int64_t>(vars.RowsPerStrip, 0));
  return count;
}

void ReadStrips(const TIFFDirectory& directory, TTIFFVars& vars, TImgBitmap& bitmap,
                TProgressRec& progress) {
  if (directory.Stream == nullptr || vars.ImageHeight <= 0 || vars.StripOffsets.empty()) return;
  progress.per1 = 100.0 / vars.ImageHeight;
  progress.per2 = 100.0 / static_cast<double>(vars.StripOffsets.size());
  progress.val = 0;
  if (vars.PlanarConfiguration == 1) {
    TStripPlacement place(bitmap);
    ReadChunkyStrips(directory, vars, place, progress);
  } else if (vars.PlanarConfiguration == 2)
    ReadPlanarStrips(directory, vars, bitmap, progress);
}

bool StreamsTIFFStrips(const TTIFFVars& vars) {
  return vars.TileWidth <= 0 && vars.TileLength <= 0 && vars.PlanarConfiguration == 1 &&
         !vars.StripOffsets.empty();
}

void StreamStrips(const TIFFDirectory& directory, TTIFFVars& vars, TRowSink& sink,
                  TImgPixelFormat format, TProgressRec& progress) {
  if (directory.Stream == nullptr || vars.ImageHeight <= 0 || !StreamsTIFFStrips(vars)) return;
  // The band holds one strip; a strip of more rows than the image is cut to the image.
  const int bandRows =
      static_cast<int>(std::clamp<int64_t>(vars.RowsPerStrip, 1, vars.ImageHeight));
  TImgBitmap band(locTBitmap);
  band.SetMemoryBudget(TIFFDecodeBudget(vars));
  if (!band.Allocate(vars.ImageWidth, bandRows, format) || band.PixelFormat() != format) {
    progress.Fail(TFailure::fOutOfMemory, "TIFF: no memory for a band of rows");
    return;
  }
  const auto rowBytes = static_cast<size_t>(RowBytes(vars.ImageWidth, format));
  progress.per1 = 100.0 / vars.ImageHeight;
  progress.per2 = 100.0 / static_cast<double>(vars.StripOffsets.size());
  progress.val = 0;
  TStripPlacement place(band, sink, rowBytes);
  ReadChunkyStrips(directory, vars, place, progress);
}

void ReadTiles(const TIFFDirectory& directory, TTIFFVars& vars, TImgBitmap& bitmap,
               TProgressRec& progress) {
  if (vars.PlanarConfiguration == 2 || vars.TileWidth <= 0 || vars.TileLength <= 0 ||
      directory.Stream == nullptr || vars.ImageWidth <= 0 || vars.ImageHeight <= 0) {
    if (vars.PlanarConfiguration == 2)
      progress.Fail(TFailure::fUnsupported, "TIFF: tiles in separate planes are not read");
    else
      progress.Fail(TFailure::fDamaged, "TIFF: the tile layout is not valid");
    return;
  }
  // Tiles on the right and bottom edges are decoded whole and written cut at the bitmap's
  // edge: what writing them into a bitmap enlarged by one tile and cutting it back gives,
  // without an allocation that a damaged tile size could drive.
  progress.per1 = 100.0 / vars.ImageHeight;
  progress.per2 =
      vars.TileOffsets.empty() ? 0 : 100.0 / static_cast<double>(vars.TileOffsets.size());
  const int getTile = vars.RefParams != nullptr ? vars.RefParams->TIFF_GetTile() : -1;
  const bool singleTile = getTile != -1;
  size_t first = singleTile ? static_cast<size_t>(std::max(getTile, 0)) : 0;
  int64_t x = 0;
  int64_t y = 0;
  TBlockReader blocks(directory, vars);
  std::vector<uint8_t> data;
  for (size_t i = first; i < vars.TileOffsets.size() && y < vars.ImageHeight; ++i) {
    if (!blocks.Read(vars.TileOffsets[i], TIFFByteCountAt(vars.TileByteCounts, i), data)) {
      progress.Fail(TFailure::fOutOfMemory,
                    "TIFF: no room in the memory budget for tile " + std::to_string(i));
      return;
    }
    const int64_t byteOffset = TIFFTileByteOffset(bitmap.PixelFormat(), static_cast<int>(x));
    if (byteOffset < 0) {
      progress.Fail(TFailure::fTooLarge, "TIFF: tile " + std::to_string(i) + " lies past the row");
      return;
    }
    if (!data.empty())
      AssembleRows(vars, bitmap, static_cast<int>(y), progress, vars.TileLength, vars.TileWidth,
                   data.size(), data.data(), byteOffset);
    x += vars.TileWidth;
    if (x >= vars.ImageWidth) {
      x = 0;
      y += vars.TileLength;
    }
    if (progress.IsAborting() || singleTile) break;
  }
}

}  // namespace tw
