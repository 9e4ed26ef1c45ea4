/*
 * Reads old-style JPEG stored in TIFF. ReadOldJPEG takes the strip path when both strip offsets
 * and byte counts exist. That path builds one in-memory JPEG per strip from the interchange-format
 * bytes, a segment copied from the first strip and the strip's own bytes, then decodes it at most
 * a strip's rows high into a 24-bit bitmap. Otherwise MeasureJpegStream walks markers through
 * TByteWalker to find where the single stream ends, and that stream is decoded whole.
 */
#include "formats/tiff/jpeg/old_jpeg.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "formats/jpeg/jpeg_reader.h"
#include "imageio/params.h"

namespace tw {

namespace {

// Sequential byte access to a stream through a small buffer.
class TByteWalker {
 public:
  // The buffer starts empty, so the first Next reads from the stream's current position.
  explicit TByteWalker(TImgStream& stream) : fStream(stream), fPosition(stream.Position()) {}
  // The next byte, or -1 at the end of the stream.
  int Next() {
    if (fIndex == fFilled) {
      // Seeking before each refill matters because Skip can advance fPosition past the buffered
      // bytes, and the stream may have been moved.
      fStream.SetPosition(fPosition);
      fFilled = static_cast<size_t>(std::max<int64_t>(0, fStream.Read(fBuffer.data(), kChunk)));
      fIndex = 0;
      if (fFilled == 0) return -1;
    }
    ++fPosition;
    return fBuffer[fIndex++];
  }
  void Skip(int64_t count) {
    const auto inBuffer = static_cast<int64_t>(fFilled - fIndex);
    if (count <= inBuffer) {
      fIndex += static_cast<size_t>(count);
    } else {
      // A skip past the buffer empties it, so the next Next refills from the advanced fPosition; a
      // position past the end then reads nothing and yields -1.
      fIndex = fFilled;
    }
    fPosition += count;
  }
  int64_t Position() const { return fPosition; }

 private:
  static constexpr int64_t kChunk = 65536;
  TImgStream& fStream;
  std::array<uint8_t, kChunk> fBuffer{};
  size_t fFilled = 0;
  size_t fIndex = 0;
  int64_t fPosition;
};

// Markers C0 to CF and DA to FE carry a two-byte length; all others (restart markers, start and
// end of image, stuffed 0x00) stand alone.
bool HasSegmentLength(int marker) {
  return (marker >= 0xC0 && marker <= 0xCF) || (marker >= 0xDA && marker <= 0xFE);
}

// Appends up to count bytes found at position of the stream (cut to what it holds).
void AppendFrom(TImgStream& stream, int64_t position, int64_t count, TImgMemStream& target) {
  const int64_t available = stream.Size() - position;
  // A negative position or nothing left to read appends nothing; short data is cut to what the
  // stream holds.
  if (position < 0 || available <= 0 || count <= 0) return;
  stream.SetPosition(position);
  const std::vector<uint8_t> bytes = stream.ReadBytes(std::min(count, available));
  target.Write(bytes.data(), bytes.size());
}

uint16_t ReadU16BEAt(TImgStream& stream, int64_t position) {
  std::array<uint8_t, 2> bytes{};
  stream.SetPosition(position);
  if (!stream.ReadExact(bytes.data(), 2)) return 0;
  return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

// Copies rows [0, rows) of source into target from targetRow on, cut to both bitmaps.
void CopyRows(TImgBitmap& source, TImgBitmap& target, int targetRow, int rows) {
  if (source.IsEmpty()) return;
  // The source is converted to the target's format first; if it still differs, nothing is copied.
  if (source.PixelFormat() != target.PixelFormat()) source.SetPixelFormat(target.PixelFormat());
  if (source.PixelFormat() != target.PixelFormat()) return;
  const size_t bytes = static_cast<size_t>(std::min(source.RowLen(), target.RowLen()));
  for (int y = 0; y < rows && y < source.Height(); ++y) {
    uint8_t* out = target.GetScanLine(targetRow + y);
    if (out == nullptr) break;
    std::memcpy(out, source.GetScanLine(y), bytes);
  }
}

void ReadOldJpegStrips(const TIFFDirectory& directory, TTIFFVars& vars, TImgBitmap& bitmap,
                       TProgressRec& progress, TIOParamsVals& scratch) {
  TImgStream& stream = *directory.Stream;
  const int64_t base = directory.Base;
  // The picture is always allocated as 24-bit RGB; each strip's bitmap is converted to that in
  // CopyRows.
  if (vars.ImageWidth <= 0 || vars.ImageHeight <= 0 ||
      !bitmap.Allocate(vars.ImageWidth, vars.ImageHeight, pf24RGB)) {
    if (vars.ImageWidth <= 0 || vars.ImageHeight <= 0)
      progress.Fail(TFailure::fDamaged, "TIFF: the picture has no width or height");
    else
      progress.Fail(TFailure::fOutOfMemory, "TIFF: no memory for the picture");
    return;
  }
  const bool nativePixelFormat = vars.RefParams != nullptr && vars.RefParams->IsNativePixelFormat;
  // A RowsPerStrip of zero or less is treated as 1, keeping strip row offsets and the row limit
  // positive.
  const int rowsPerStrip = std::max(vars.RowsPerStrip, 1);
  const size_t strips = vars.StripOffsets.size();
  TImgMemStream data;
  for (size_t s = 0; s < strips; ++s) {
    // Strips whose first row lies at or below the image height are not decoded.
    if (static_cast<int64_t>(s) * rowsPerStrip >= vars.ImageHeight) break;
    data.Clear();
    // The shared header and tables, then (after the first strip) the table segment that only
    // the first strip carries, then the strip itself.
    if (vars.JPEGInterchangeFormatLength > 0)
      AppendFrom(stream, base + static_cast<uint32_t>(vars.JPEGInterchangeFormat),
                 vars.JPEGInterchangeFormatLength, data);
    // The first strip is taken to begin with a marker segment whose big-endian length at bytes 2
    // and 3 excludes the marker, so length + 2 bytes copy the marker and segment; an unreadable
    // length copies only 2 bytes.
    const int64_t firstStrip = base + static_cast<int64_t>(vars.StripOffsets[0]);
    if (s > 0)
      AppendFrom(stream, firstStrip, int64_t{ReadU16BEAt(stream, firstStrip + 2)} + 2, data);
    const int64_t stripCount = s < vars.StripByteCounts.size() ? vars.StripByteCounts[s] : 0;
    AppendFrom(stream, base + static_cast<int64_t>(vars.StripOffsets[s]), stripCount, data);
    data.SetPosition(0);

    // With several strips the JPEG reader reports through a record that shares only the abort flag
    // and status, so progress comes from the strip count instead.
    TProgressRec quiet(*progress.Aborting, progress.Status);
    TProgressRec& stripProgress = strips == 1 ? progress : quiet;
    TJpegReadOptions options;
    options.RowLimit = rowsPerStrip;
    options.EmbeddedProfile = false;
    options.ColorManagedOutput = true;
    options.InvertCMYK = false;
    options.Metadata = false;
    options.NoConversion = false;
    TImgBitmap strip(locMemory);
    strip.SetMemoryBudget(bitmap.MemoryBudget());
    const int rows =
        ReadJpegStream(data, nullptr, &strip, nativePixelFormat, options, stripProgress, scratch);
    // A strip that broke off late still counts.
    if (progress.IsAborting() && rows > rowsPerStrip / 2) progress.ClearFailure();
    // Strip s lands at row s * rowsPerStrip; with 16 rows per strip, strip 3 fills rows 48 to 63,
    // and copying stops at a row the bitmap has no scan line for.
    CopyRows(strip, bitmap, static_cast<int>(s) * rowsPerStrip, rowsPerStrip);
    if (progress.fOnProgress)
      progress.Report(static_cast<int>(std::trunc(static_cast<double>(s) / strips * 100)));
    if (progress.IsAborting()) break;
  }
}

void ReadOldJpegSingle(const TIFFDirectory& directory, TTIFFVars& vars, TImgBitmap& bitmap,
                       TProgressRec& progress, TIOParamsVals& scratch) {
  TImgStream& stream = *directory.Stream;
  // The interchange-format offset wins when set; the first strip is used only when it is zero and
  // strips exist.
  const bool atInterchange = vars.JPEGInterchangeFormat != 0 || vars.StripOffsets.empty();
  const int64_t start =
      directory.Base + static_cast<int64_t>(atInterchange
                                                ? static_cast<uint32_t>(vars.JPEGInterchangeFormat)
                                                : vars.StripOffsets[0]);
  if (start < 0 || start >= stream.Size()) return;
  stream.SetPosition(start);
  const int64_t length = MeasureJpegStream(stream);
  // A stream that is empty or reaches past the end of the input is not decoded.
  if (length <= 0 || start + length > stream.Size()) return;
  TImgMemStream data;
  AppendFrom(stream, start, length, data);
  data.SetPosition(0);
  TJpegReadOptions options;
  options.RowLimit = -1;
  options.EmbeddedProfile = true;
  options.ColorManagedOutput = true;
  options.InvertCMYK = false;
  options.Metadata = false;
  options.NoConversion = false;
  const bool nativePixelFormat = vars.RefParams != nullptr && vars.RefParams->IsNativePixelFormat;
  ReadJpegStream(data, nullptr, &bitmap, nativePixelFormat, options, progress, scratch);
}

}  // namespace

// Bytes other than 0xFF are entropy data and are skipped one by one. Since stuffed FF 00 and
// restart markers carry no length, the walk continues through them. For FF DB 00 43, the 0x43
// length counts itself, so 65 more bytes are skipped. The walk stops just after FF D9.
int64_t MeasureJpegStream(TImgStream& stream) {
  const int64_t start = stream.Position();
  TByteWalker walker(stream);
  while (true) {
    int value = walker.Next();
    if (value < 0) break;
    if (value != 0xFF) continue;
    do value = walker.Next();  // 0xFF bytes before a marker are fill
    while (value == 0xFF);
    if (value < 0 || value == 0xD9) break;
    if (HasSegmentLength(value)) {
      const int high = walker.Next();
      const int low = walker.Next();
      if (low < 0) break;
      // Lengths below 2 skip nothing instead of moving backwards.
      walker.Skip(std::max(0, (high << 8 | low) - 2));
    }
  }
  // A skip can run past the end, so the end is clipped to the stream size.
  const int64_t end = std::min(walker.Position(), stream.Size());
  stream.SetPosition(start);
  return end - start;
}

bool TIFFTakesOldJpegPath(const TTIFFVars& vars) {
  // Compression 6 is old-style JPEG. An interchange-format tag also selects this path unless
  // Compression is 5 or 7, and JPEGProc values of 2 or more are excluded.
  const bool oldJpeg = vars.Compression == 6 || (vars.JPEGInterchangeFormat != 0 &&
                                                 vars.Compression != 5 && vars.Compression != 7);
  return oldJpeg && vars.JPEGProc < 2;
}

void ReadOldJPEG(const TIFFDirectory& directory, TTIFFVars& vars, TImgBitmap& bitmap,
                 TProgressRec& progress) {
  if (directory.Stream == nullptr) return;
  // The JPEG reader's parameter output goes to this local record, leaving the caller's parameters
  // untouched.
  TIOParamsVals scratch(nullptr);
  if (!vars.StripByteCounts.empty() && !vars.StripOffsets.empty())
    ReadOldJpegStrips(directory, vars, bitmap, progress, scratch);
  else
    ReadOldJpegSingle(directory, vars, bitmap, progress, scratch);
}

}  // namespace tw
