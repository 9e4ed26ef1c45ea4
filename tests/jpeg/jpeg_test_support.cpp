/*
 * Test helpers that build and read JPEG inputs. They load fixture bytes from the source tree and
 * parse binary PNM reference pictures. They build marker segments and splice them into a file,
 * locate markers and patch the frame size. RunJpegRead turns one ReadJpegStream call into a
 * TJpegRead, and PixelAt reads one RGB pixel back from the resulting bitmap. Failures throw
 * std::runtime_error or std::out_of_range, so a broken input stops the test instead of yielding
 * empty data.
 */
#include "jpeg/jpeg_test_support.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "imageio/img_stream.h"
#include "imageio/progress.h"

namespace tw::test {

TBytes JpegFixture(const std::string& name) {
  // TW_SOURCE_DIR makes the path independent of the directory the tests run from.
  const std::string path = std::string(TW_SOURCE_DIR) + "/tests/jpeg/fixtures/" + name;
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("missing fixture " + path);
  return TBytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TPnm PnmFixture(const std::string& name) {
  const TBytes bytes = JpegFixture(name);
  std::istringstream header(std::string(bytes.begin(), bytes.end()));
  std::string magic;
  int maxValue = 0;
  TPnm pnm;
  // The header is parsed as text; tellg is then just past maxValue, and +1 skips the single
  // whitespace byte before the samples.
  header >> magic >> pnm.width >> pnm.height >> maxValue;
  pnm.channels = magic == "P6" ? 3 : 1;
  const auto start = static_cast<size_t>(header.tellg()) + 1;  // one whitespace byte
  pnm.samples.assign(bytes.begin() + static_cast<long>(start), bytes.end());
  // Only 8-bit pictures of exact size are accepted; a 4 x 2 P6 picture must carry 24 sample bytes.
  if (maxValue != 255 ||
      pnm.samples.size() != static_cast<size_t>(pnm.width * pnm.height * pnm.channels))
    throw std::runtime_error("unexpected PNM " + name);
  return pnm;
}

TBytes Segment(uint8_t code, const TBytes& payload) {
  // The length counts its own two bytes, so a 5-byte payload gives length bytes 00 07.
  const size_t length = payload.size() + 2;
  TBytes segment{0xFF, code, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
  segment.insert(segment.end(), payload.begin(), payload.end());
  return segment;
}

TBytes Text(const std::string& text) {
  return TBytes(text.begin(), text.end());
}

TBytes InsertAt(const TBytes& jpeg, size_t offset, const std::vector<TBytes>& segments) {
  TBytes out(jpeg.begin(), jpeg.begin() + static_cast<long>(offset));
  for (const TBytes& segment : segments) out.insert(out.end(), segment.begin(), segment.end());
  out.insert(out.end(), jpeg.begin() + static_cast<long>(offset), jpeg.end());
  return out;
}

TBytes InsertAfterSoi(const TBytes& jpeg, const std::vector<TBytes>& segments) {
  return InsertAt(jpeg, 2, segments);
}

// The big-endian length sits at marker + 2 and marker + 3; a segment at offset 2 with length
// 0x0010 ends at 20. at() throws when those bytes lie past the end.
size_t SegmentEnd(const TBytes& jpeg, size_t marker) {
  return marker + 2 + static_cast<size_t>((jpeg.at(marker + 2) << 8) | jpeg.at(marker + 3));
}

TBytes WithFrameSize(const TBytes& jpeg, int width, int height) {
  // Tries SOF0 first, then SOF2. After FF, code, length and precision, the frame header holds
  // height at +5 and +6 and width at +7 and +8, big-endian.
  long sof = FindMarker(jpeg, 0xC0);
  if (sof < 0) sof = FindMarker(jpeg, 0xC2);
  if (sof < 0) throw std::runtime_error("no frame header");
  TBytes out = jpeg;
  const auto at = static_cast<size_t>(sof);
  out.at(at + 5) = static_cast<uint8_t>(height >> 8);
  out.at(at + 6) = static_cast<uint8_t>(height);
  out.at(at + 7) = static_cast<uint8_t>(width >> 8);
  out.at(at + 8) = static_cast<uint8_t>(width);
  return out;
}

long FindMarker(const TBytes& jpeg, uint8_t code) {
  for (size_t i = 0; i + 1 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == code) return static_cast<long>(i);
  return -1;
}

void RunJpegRead(TJpegRead& read, const TBytes& bytes, const TJpegReadOptions& options,
                 const TBytes* tables) {
  TImgMemStream input = TImgMemStream::View(bytes);
  // Static, so the empty view outlives the call; it is only built to keep the code on one path,
  // since without tables nullptr is passed.
  static const TBytes kNoTables;
  TImgMemStream tablesStream = TImgMemStream::View(tables ? *tables : kNoTables);
  TProgressRec progress(read.aborted, &read.failure);
  read.rows = ReadJpegStream(input, tables ? &tablesStream : nullptr, &read.bitmap,
                             read.params.IsNativePixelFormat, options, progress, read.params);
}

TRGB PixelAt(const TImgBitmap& bitmap, int x, int y) {
  const uint8_t* row = bitmap.GetScanLine(y);
  // Throws when the bitmap gives no scan line for y or x is outside the width.
  if (!row || x < 0 || x >= bitmap.Width()) throw std::out_of_range("pixel outside bitmap");
  const uint8_t* p = row + static_cast<size_t>(x) * 3;
  return TRGB{p[0], p[1], p[2]};
}

}  // namespace tw::test
