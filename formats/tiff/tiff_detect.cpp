/*
 * Recognises TIFF-structured streams by their header and first directory. ReadFirstDirectory reads
 * both once into a TFirstDirectory, starting at the stream's current position, and a
 * TPositionKeeper puts that position back after the directory walk has moved it. IsTIFF,
 * IsCameraRaw and IsHDPhoto then only inspect that record. The public tests each read the stream
 * afresh, while ClassifyTIFFStream reads it once and runs the inspections in a fixed order.
 */
#include "formats/tiff/tiff_detect.h"

#include <array>
#include <initializer_list>

#include "formats/tiff/tiff_directory.h"
#include "formats/tiff/tiff_tag_ids.h"
#include "imageio/byte_reader.h"

namespace tw {

namespace {

// Puts the stream back where it was on every way out.
class TPositionKeeper {
 public:
  explicit TPositionKeeper(TImgStream& stream) : fStream(stream), fPosition(stream.Position()) {}
  // Runs on every return path, including after ReadDirectory has sought elsewhere in the stream.
  ~TPositionKeeper() { fStream.SetPosition(fPosition); }
  TPositionKeeper(const TPositionKeeper&) = delete;
  TPositionKeeper& operator=(const TPositionKeeper&) = delete;
  int64_t Position() const { return fPosition; }

 private:
  TImgStream& fStream;
  int64_t fPosition;
};

struct TProbe {
  bool LittleEndian = true;
  bool BigEndian = false;
  uint32_t FirstOffset = 0;
  uint8_t NinthByte = 0;
};

// The header and the byte after it; false when the mark is neither "II" nor "MM" or the
// stream holds no more than the header.
bool ReadProbe(TImgStream& stream, int64_t base, TProbe& probe) {
  std::array<uint8_t, 9> bytes{};
  // More than the 8 header bytes must follow the base, since the ninth byte is read too; a stream
  // of exactly 8 bytes fails.
  if (stream.Size() - base <= 8) return false;
  stream.SetPosition(base);
  if (!stream.ReadExact(bytes.data(), static_cast<int64_t>(bytes.size()))) return false;
  probe.LittleEndian = bytes[0] == 'I' && bytes[1] == 'I';
  probe.BigEndian = bytes[0] == 'M' && bytes[1] == 'M';
  if (!probe.LittleEndian && !probe.BigEndian) return false;
  TByteReader reader(bytes.data(), bytes.size());
  reader.Skip(4);
  // Bytes 4 to 7 hold the first directory offset, in the byte order that the mark names.
  probe.FirstOffset = reader.U32(probe.LittleEndian);
  probe.NinthByte = bytes[8];
  return true;
}

bool LoadFirstDirectory(TImgStream& stream, int64_t base, const TProbe& probe, TIFFDirectory& dir) {
  // Only directory 0 is loaded; the chain length returned in count is not used.
  dir = TIFFDirectory{probe.LittleEndian, &stream, {}, base};
  int count = 0;
  return ReadDirectory(0, probe.FirstOffset, dir, count);
}

bool HasEntry(const TIFFDirectory& dir, uint16_t tag, uint16_t type, uint32_t count) {
  const int index = FindTag(dir, tag);
  if (index < 0) return false;
  const auto& entry = dir.Entries[static_cast<size_t>(index)];
  // Both the type and the count must match exactly; the value itself is not looked at.
  return entry.FieldType == type && entry.Count == count;
}

}  // namespace

namespace {

// The header and first directory of a TIFF-structured stream, read once for every test.
struct TFirstDirectory {
  TProbe probe;
  bool probed = false;
  bool loaded = false;
  int64_t sizeAfterBase = 0;
  TIFFDirectory dir;
};

TFirstDirectory ReadFirstDirectory(TImgStream& stream) {
  TPositionKeeper keeper(stream);
  const int64_t base = keeper.Position();
  TFirstDirectory first;
  first.sizeAfterBase = stream.Size() - base;
  first.probed = ReadProbe(stream, base, first.probe);
  if (first.probed) first.loaded = LoadFirstDirectory(stream, base, first.probe, first.dir);
  return first;
}

bool IsTIFF(const TFirstDirectory& first) {
  // A first offset at or past the end of the data cannot point at a directory.
  if (!first.probed || first.probe.FirstOffset >= first.sizeAfterBase) return false;
  // "MM" followed by 0xBA belongs to another format.
  if (first.probe.BigEndian && first.probe.NinthByte == 0xBA) return false;
  return first.loaded && FindTag(first.dir, tifftag::kImageWidth) >= 0 &&
         FindTag(first.dir, tifftag::kImageLength) >= 0;
}

bool IsCameraRaw(const TFirstDirectory& first) {
  if (!first.loaded) return false;
  const TIFFDirectory& dir = first.dir;
  constexpr uint16_t kDNGVersion = 50706;
  constexpr uint16_t kRawMakerTag = 37398;
  if (HasEntry(dir, kDNGVersion, ttBYTE, 4)) return true;
  if (HasEntry(dir, tifftag::kPhotometricInterpretation, ttSHORT, 1)) {
    const int64_t photometric = GetInteger(dir, tifftag::kPhotometricInterpretation, 0);
    if (photometric == 32803 || photometric == 34892) return true;
  }
  // A missing width or length fetches 0 and so passes the size test.
  return FindTag(dir, tifftag::kSubIFDs) >= 0 && FindTag(dir, kRawMakerTag) >= 0 &&
         GetInteger(dir, tifftag::kImageWidth, 0) < 200 &&
         GetInteger(dir, tifftag::kImageLength, 0) < 200;
}

bool IsHDPhoto(const TFirstDirectory& first) {
  // All five tags must be present, and only little-endian headers qualify.
  if (!first.probed || !first.probe.LittleEndian || !first.loaded) return false;
  for (uint16_t tag :
       {uint16_t{48256}, uint16_t{48257}, uint16_t{48129}, uint16_t{48320}, uint16_t{48321}})
    if (FindTag(first.dir, tag) < 0) return false;
  return true;
}

}  // namespace

bool TryTIFFStream(TImgStream& stream) {
  return IsTIFF(ReadFirstDirectory(stream));
}

bool IsCameraRawTIFF(TImgStream& stream) {
  return IsCameraRaw(ReadFirstDirectory(stream));
}

bool TryHDPStream(TImgStream& stream) {
  return IsHDPhoto(ReadFirstDirectory(stream));
}

TTIFFFamily ClassifyTIFFStream(TImgStream& stream) {
  const TFirstDirectory first = ReadFirstDirectory(stream);
  // A stream that passes both tests counts as HD Photo. Camera raw is judged only after IsTIFF
  // passes, which IsCameraRawTIFF on its own does not require.
  if (IsHDPhoto(first)) return TTIFFFamily::kHDPhoto;
  if (!IsTIFF(first)) return TTIFFFamily::kNone;
  return IsCameraRaw(first) ? TTIFFFamily::kCameraRaw : TTIFFFamily::kTIFF;
}

}  // namespace tw
