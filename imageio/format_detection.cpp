/*
 * Decides which registered format a stream or file holds. TestContent reads up to 4100 bytes from
 * the stream's current position into a THead and runs signature tests in a fixed order; the first
 * match gives the file type code. Some tests read further from the stream themselves, so the
 * stream is sought back to the start position before them. DetectStreamType turns any exception
 * into 0 and leaves the stream where it began. CombineWithExtension then weighs the verdict
 * against the registry entry for the file's extension.
 */
#include "imageio/format_detection.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "formats/jpeg/find_jpeg_start.h"
#include "formats/psd/psd_reader.h"
#include "formats/tiff/tiff_detect.h"
#include "imageio/byte_reader.h"
#include "imageio/global_settings.h"
#include "imageio/wide_file_stream.h"
#include "platform/file_handle.h"
#include "platform/file_name.h"
#include "platform/utf.h"

namespace tw {
namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Whether text equals lowered once lowered itself.
bool EqualsLowered(std::string_view text, std::string_view lowered) {
  if (text.size() != lowered.size()) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != static_cast<unsigned char>(lowered[i]))
      return false;
  return true;
}

// Reads bytes at P + offset of the stream; false when fewer arrive.
bool ReadAt(TImgStream& stream, int64_t origin, int64_t offset, void* out, int64_t count) {
  stream.Seek(origin + offset, TSeekOrigin::soBeginning);
  return stream.Read(out, count) == count;
}

// The first bytes of the stream, as many as the simple signature tests look at.
struct THead {
  std::vector<uint8_t> bytes;
  int64_t size = 0;  // the stream's size from P on

  // Reads past the head give 0 through At, so the multi-byte getters never leave the buffer; tests
  // that must not accept those zeros check Has first.
  bool Has(size_t n) const { return bytes.size() >= n; }
  uint8_t At(size_t i) const { return i < bytes.size() ? bytes[i] : 0; }
  uint16_t U16LE(size_t i) const { return static_cast<uint16_t>(At(i) | (At(i + 1) << 8)); }
  uint16_t U16BE(size_t i) const { return static_cast<uint16_t>((At(i) << 8) | At(i + 1)); }
  uint32_t U32LE(size_t i) const { return U16LE(i) | (static_cast<uint32_t>(U16LE(i + 2)) << 16); }
  uint32_t U32BE(size_t i) const { return (static_cast<uint32_t>(U16BE(i)) << 16) | U16BE(i + 2); }
  bool Text(size_t i, const char* text) const {
    const size_t n = std::strlen(text);
    return Has(i + n) && std::memcmp(bytes.data() + i, text, n) == 0;
  }
  // The first n bytes read as a zero-terminated text equal `text` (the terminator included).
  bool ZText(size_t n, const char* text) const {
    // Collects bytes until a zero byte, the n-th byte or the end of the head, then needs the whole
    // text to match: "PCX\0" passes ZText(4, "PCX") but "PCXA" does not.
    std::string s;
    for (size_t i = 0; i < n && At(i) != 0 && i < bytes.size(); ++i)
      s.push_back(static_cast<char>(At(i)));
    return s == text;
  }
};

// The signature tests look at the first 4100 bytes (the multipage PCX page table is the
// longest); only the portable any-map test may need more (a header's tokens can follow long
// comment lines), and only when the content starts like such a header.
constexpr size_t kHeadBytes = 4 + 4 * 1024;
constexpr size_t kAnyMapHeadBytes = 65536;

// Only the first byte that is a letter, a digit or '#' decides: "  P6" asks for the wide read,
// while "GIF89a" stops at 'G'. Returning false here spares most files the 64 KiB read.
bool MayStartAnyMap(const THead& head) {
  // The any-map tokenizer skips every byte that is neither a letter, a digit nor '#'.
  for (const uint8_t b : head.bytes) {
    if (b == '#') return true;
    if (std::isalnum(b)) return b == 'P';
  }
  return true;  // nothing decided yet within the head
}

bool IsIconDirectory(TImgStream& stream, int64_t origin, const THead& head, int type) {
  // Needs at least 23 bytes: the 6-byte directory, one 16-byte entry and one data byte. Type 1 is
  // asked for icons and type 2 for cursors.
  if (head.size < 23 || head.U16LE(0) != 0 || head.U16LE(2) != type) return false;
  const int count = head.U16LE(4);
  if (count == 0) return false;
  // Every entry is read from the stream, since up to 65535 entries can reach past the head.
  for (int i = 0; i < count; ++i) {
    uint8_t entry[16];
    if (!ReadAt(stream, origin, 6 + 16 * static_cast<int64_t>(i), entry, 16)) return false;
    TByteReader r(entry, 16);
    r.Skip(3);
    const uint8_t reserved = r.U8();
    r.Skip(4);
    const uint32_t dataSize = r.U32LE();
    const uint32_t dataOffset = r.U32LE();
    const int64_t entryEnd = 6 + 16 * static_cast<int64_t>(i + 1);
    // Each entry needs a zero fourth byte, a nonzero data size, and data that starts at or after
    // the entry's own end; with one entry, the data can start no earlier than byte 22.
    if (reserved != 0 || dataSize == 0 || dataOffset < entryEnd) return false;
  }
  return true;
}

bool IsTarga(const THead& head) {
  if (head.size < 18 || !head.Has(18)) return false;
  // Bytes 1, 2 and 16 hold the colour-map type, the image type and the pixel depth; the width and
  // height at bytes 12 and 14 must not be 0.
  const uint8_t mapType = head.At(1);
  const uint8_t imageType = head.At(2);
  const uint8_t depth = head.At(16);
  const bool typeOk = imageType == 1 || imageType == 2 || imageType == 3 || imageType == 9 ||
                      imageType == 10 || imageType == 11;
  const bool depthOk =
      depth == 1 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32;
  if (!typeOk || mapType > 1 || !depthOk) return false;
  if (head.U16LE(12) == 0 || head.U16LE(14) == 0) return false;
  // A portable any-map header ("P2".."P6" then a separator) is not a Targa file.
  const uint8_t b2 = head.At(2);
  const bool looksLikeAnyMap = head.At(0) == 'P' && head.At(1) >= '2' && head.At(1) <= '6' &&
                               b2 != ' ' && b2 != '#' && b2 != '\n';
  return !looksLikeAnyMap;
}

bool IsAnyMap(const THead& head) {
  std::vector<std::string> tokens;
  size_t i = 0;
  const size_t n = head.bytes.size();
  int counted = 0;
  // Alphanumeric runs are tokens, '#' skips to the end of the line, and any other byte separates
  // tokens; only the first three tokens are needed.
  while (i < n && counted < 501 && tokens.size() < 3) {
    const char c = static_cast<char>(head.bytes[i]);
    if (c == '#') {
      while (i < n && head.bytes[i] != '\n' && head.bytes[i] != '\r') ++i;
      continue;
    }
    if (std::isalnum(static_cast<unsigned char>(c))) {
      std::string token;
      while (i < n && std::isalnum(static_cast<unsigned char>(head.bytes[i])))
        token.push_back(static_cast<char>(head.bytes[i++]));
      tokens.push_back(token);
      ++counted;
      continue;
    }
    ++i;
  }
  if (tokens.size() < 3) return false;
  if (tokens[0].size() != 2 || tokens[0][0] != 'P' || tokens[0][1] < '1' || tokens[0][1] > '6')
    return false;
  for (int k = 1; k <= 2; ++k) {
    const std::string& t = tokens[static_cast<size_t>(k)];
    // Width and height must be positive decimal numbers, and allowing at most nine digits keeps
    // std::stol within range. "P6 # c\n640 480" passes, while "P6 640x480" fails because "640x480"
    // is a single token.
    if (t.empty() || t.size() > 9 || !std::all_of(t.begin(), t.end(), ::isdigit)) return false;
    if (std::stol(t) <= 0) return false;
  }
  return true;
}

bool IsMultipagePcx(const THead& head) {
  if (head.size < 4 || head.U32LE(0) != 0x3ADE68B1) return false;
  // The page offsets follow the four-byte magic until a zero entry, up to 1024 of them within the
  // head, and each one must point inside the stream.
  for (size_t i = 4; i + 4 <= head.bytes.size() && i < 4 + 4 * 1024; i += 4) {
    const uint32_t offset = head.U32LE(i);
    if (offset == 0) break;
    if (offset >= static_cast<uint64_t>(head.size)) return false;
  }
  return true;
}

bool IsWindowsMetafile(const THead& head) {
  // When the first four bytes carry the placeable header's key, the checks skip its 22 bytes and
  // test the standard header behind it.
  const size_t at = head.U32LE(0) == 0x9AC6CDD7 ? 22 : 0;
  if (!head.Has(at + 18)) return false;
  return head.U16LE(at) == 1 && head.U16LE(at + 2) == 9 && head.U16LE(at + 16) == 0;
}

// The pack's own vector-object files start "IOV" and a version digit.
constexpr char kNewestVectorObjectVersion = '9';

bool IsVectorObjectHeader(const uint8_t* p, size_t n) {
  return n >= 4 && p[0] == 'I' && p[1] == 'O' && p[2] == 'V' && p[3] > '0' &&
         p[3] <= kNewestVectorObjectVersion;
}

bool IsLayersHeader(const uint8_t* p, size_t n) {
  // The first four bytes are not checked; the 13-byte tag starts at byte 4, so 17 bytes are
  // needed.
  return n >= 17 && std::memcmp(p + 4, "IMAGEIOLAYERS", 13) == 0;
}

bool IsLayersAndObjects(TImgStream& stream, int64_t origin, const THead& head) {
  if (!head.Has(4)) return false;
  // The file begins with the offset of its objects block from origin, followed by a layers header,
  // and the block must start like a vector-object file. An offset equal to the size passes this
  // check but fails the read below.
  const uint32_t objectsAt = head.U32LE(0);
  if (objectsAt > static_cast<uint64_t>(head.size)) return false;
  if (!head.Has(4 + 17) || !IsLayersHeader(head.bytes.data() + 4, head.bytes.size() - 4))
    return false;
  uint8_t objects[4];
  return ReadAt(stream, origin, objectsAt, objects, 4) && IsVectorObjectHeader(objects, 4);
}

int TestContent(TImgStream& stream, int64_t origin) {
  THead head;
  head.size = std::max<int64_t>(0, stream.Size() - origin);
  stream.Seek(origin, TSeekOrigin::soBeginning);
  head.bytes = stream.ReadBytes(static_cast<int64_t>(std::min<uint64_t>(kHeadBytes, head.size)));
  const int64_t S = head.size;
  // Fewer than five bytes hold no signature of any format.
  if (S < 5) return 0;
  // Tests that read the stream themselves start from origin, while the head-only tests between
  // them need no seek.
  auto restore = [&] { stream.Seek(origin, TSeekOrigin::soBeginning); };

  // The first test that matches wins, so the cheap fixed signatures run before the scans.
  if (S > 12 && head.ZText(5, "JFIF")) return 3;
  if (S > 13 && head.Text(0, "GIF")) return 2;
  if (S > 12 && head.ZText(5, "PCX2")) return 4;
  if (S > 4 && head.ZText(4, "PCX")) return 4;
  if (S > 14 && head.U16LE(0) == 0x4D42) return 5;
  if (S > 128 && head.At(0) == 0x0A && head.At(1) <= 5) return 4;
  if (S > 12 && head.ZText(5, "TIFF")) return 1;
  restore();
  switch (ClassifyTIFFStream(stream)) {
    case TTIFFFamily::kHDPhoto:
      return 29;
    case TTIFFFamily::kTIFF:
      return 1;
    case TTIFFFamily::kCameraRaw:  // identified by the raw reader, which is not here
    case TTIFFFamily::kNone:
      break;
  }
  restore();
  if (S > 8 && head.At(0) == 0x89 && head.Text(1, "PNG")) return 8;
  // No size guard is needed, because Text fails unless the head holds bytes 128 to 131.
  if (head.Text(128, "DICM")) return 28;
  if (IsIconDirectory(stream, origin, head, 1)) return 6;
  if (IsIconDirectory(stream, origin, head, 2)) return 7;
  if (IsTarga(head)) return 11;
  if (MayStartAnyMap(head)) {
    // The wide read happens only when the stream holds more than the head already has; otherwise
    // the head is the whole content.
    if (head.size > static_cast<int64_t>(head.bytes.size())) {
      stream.Seek(origin, TSeekOrigin::soBeginning);
      THead wide;
      wide.size = head.size;
      wide.bytes =
          stream.ReadBytes(static_cast<int64_t>(std::min<uint64_t>(kAnyMapHeadBytes, head.size)));
      if (IsAnyMap(wide)) return 12;
    } else if (IsAnyMap(head)) {
      return 12;
    }
  }
  // A JPEG 2000 file opens with a fixed 12-byte signature, and a bare code stream opens with two
  // fixed markers.
  if (head.Has(12) && head.U32BE(0) == 12 && head.U32BE(4) == 0x6A502020 &&
      head.U32BE(8) == 0x0D0A870A)
    return 13;
  if (head.Has(4) && head.U16BE(0) == 0xFF4F && head.U16BE(2) == 0xFF51) return 14;
  if (head.Text(0, "RIFF") && head.Text(8, "AVI ")) return 15;
  if (IsMultipagePcx(head)) return 19;
  if (IsWindowsMetafile(head)) return 9;
  if (head.Has(44) && head.U32LE(0) == 1 && head.U32LE(40) == 0x464D4520) return 10;
  restore();
  if (TryPSDStream(stream)) return 24;
  if (IsVectorObjectHeader(head.bytes.data(), head.bytes.size())) return 25;
  if (IsLayersHeader(head.bytes.data(), head.bytes.size())) return 26;
  if (IsLayersAndObjects(stream, origin, head)) return 27;
  restore();
  // The JPEG search runs after every fixed signature, so a JPEG start found inside other data
  // cannot win over them.
  if (FindJpegStart(stream) >= 0) return 3;
  // Added formats get their turn last, each one tested from origin; the built-in entries carry no
  // test and are skipped.
  for (const auto& info : ImgGlobalSettings().FileFormats) {
    if (!info->TryFunction) continue;
    restore();
    if (info->TryFunction(stream, info->FileType)) return info->FileType;
  }
  // Camera raw files that are not TIFF-structured are identified by the raw reader, which
  // this plugin does not include.
  return 0;
}

// The content's verdict weighed against the registry entry of the file's extension.
int CombineWithExtension(int result, const std::u16string& fileName, bool verifyExtension) {
  // A .cr2 file whose content reads as TIFF becomes camera raw (20). With verifyExtension, JPEG
  // content named a.png gives 0, and a name with no registry entry also gives 0. An icon or cursor
  // verdict takes the extension's type, so a cursor named .ico counts as an icon.
  const TImgFileFormatInfo* byExtension = FormatInfoByExtension(FileExtensionOf(fileName));
  if (byExtension && byExtension->FileType == 20 && result == 1) result = 20;
  if (byExtension && !byExtension->InternalFormat) return byExtension->FileType;
  if (verifyExtension && result != 0) {
    if (!byExtension) return 0;
    if (result == 6 || result == 7) return byExtension->FileType;
    if (byExtension->FileType != result) return 0;
  }
  return result;
}

}  // namespace

const TImgFileFormatInfo* FormatInfoByExtension(std::string extension) {
  // ".JPG" becomes "jpg" and matches the "JPG" segment of the JPEG entry, while an empty extension
  // matches nothing.
  extension = Lower(std::move(extension));
  if (!extension.empty() && extension[0] == '.') extension.erase(0, 1);
  if (extension.empty()) return nullptr;
  for (const auto& info : ImgGlobalSettings().FileFormats) {
    size_t start = 0;
    const std::string& list = info->Extensions;
    // start may equal the list's size, so the segment after the last ';' is tested too; a list
    // ending in ';' adds one empty segment, which never matches.
    while (start <= list.size()) {
      const size_t end = std::min(list.find(';', start), list.size());
      if (EqualsLowered(std::string_view(list).substr(start, end - start), extension))
        return info.get();
      start = end + 1;
    }
  }
  return nullptr;
}

const TImgFileFormatInfo* FormatInfoByType(int fileType) {
  for (const auto& info : ImgGlobalSettings().FileFormats)
    if (info->FileType == fileType) return info.get();
  return nullptr;
}

int DetectStreamType(TImgStream& stream) {
  const int64_t origin = stream.Position();
  int result = 0;
  try {
    result = TestContent(stream, origin);
  } catch (...) {
    result = 0;
  }
  try {
    // The stream goes back to where detection began even after a failed test, and a failure of
    // this seek is ignored.
    stream.Seek(origin, TSeekOrigin::soBeginning);
  } catch (...) {
  }
  return result;
}

std::string FileExtensionOf(const std::u16string& fileName) {
  // The extension is the lowered text after the last dot of BaseFileName's result:
  // "archive.tar.GZ" gives "gz", and a name without a dot gives an empty string.
  const std::u16string_view name = BaseFileName(fileName);
  const size_t dot = name.find_last_of(u'.');
  if (dot == std::u16string_view::npos) return {};
  return Lower(Utf16ToUtf8(name.substr(dot + 1)));
}

int DetectFileType(const std::u16string& fileName, bool verifyExtension) {
  // A missing or non-regular file gives 0 without consulting the extension.
  if (fileName.empty() || !IsExistingRegularFile(fileName)) return 0;
  std::unique_ptr<TImgWideFileStream> file;
  try {
    file = std::make_unique<TImgWideFileStream>(fileName);
  } catch (...) {
    file.reset();
  }
  // When the file cannot be opened, the content counts as 0, so only an extension entry that is
  // not internal can still name a type.
  return file ? DetectFileTypeOf(*file, fileName, verifyExtension)
              : CombineWithExtension(0, fileName, verifyExtension);
}

int DetectFileTypeOf(TImgStream& stream, const std::u16string& fileName, bool verifyExtension) {
  return CombineWithExtension(DetectStreamType(stream), fileName, verifyExtension);
}

}  // namespace tw
