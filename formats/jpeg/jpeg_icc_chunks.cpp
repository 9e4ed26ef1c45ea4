#include "formats/jpeg/jpeg_icc_chunks.h"

#include <cstring>

#include "icc/img_icc.h"
#include "imageio/buffered_read_stream.h"

namespace tw {
namespace {

// "ICC_PROFILE" with its terminating zero, then sequence number and chunk count.
constexpr char kIccSignature[] = "ICC_PROFILE";
constexpr size_t kIccSignatureSize = sizeof(kIccSignature);  // includes the zero
constexpr size_t kIccChunkHeaderSize = kIccSignatureSize + 2;
constexpr int kMaxChunkIndexes = 256;
constexpr int kScanBufferSize = 8192;

enum class TMarkerKind { kNoSegment, kSegment, kFrameOrEnd, kApp2 };

// How the scan treats a marker code: codes without a segment are passed over, frame headers
// and the end of image stop the scan, APP2 is examined, the rest are skipped by length.
TMarkerKind KindOf(uint8_t code) {
  if (code < 0xC0 || (code >= 0xD0 && code <= 0xD8)) return TMarkerKind::kNoSegment;
  if (code == 0xD9) return TMarkerKind::kFrameOrEnd;
  if (code == 0xE2) return TMarkerKind::kApp2;
  if (code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC) return TMarkerKind::kFrameOrEnd;
  return TMarkerKind::kSegment;
}

bool ReadByte(TImgStream& stream, uint8_t& value) {
  return stream.Read(&value, 1) == 1;
}

// The payload length of a segment (its length field minus the field itself); false at the
// end of data or for a length field below 2, which no segment can have.
bool ReadSegmentLength(TImgStream& stream, int64_t& payloadLength) {
  uint8_t bytes[2];
  if (!stream.ReadExact(bytes, 2)) return false;
  const int length = (bytes[0] << 8) | bytes[1];
  if (length < 2) return false;
  payloadLength = length - 2;
  return true;
}

// Scans the markers; stops at a frame header, the end of image, the end of data or once as
// many chunks were seen as the last one declared.
void ScanForChunks(TImgStream& stream, TJpegICCChunks& chunks) {
  uint8_t byte = 0;
  while (ReadByte(stream, byte)) {
    if (byte != 0xFF) continue;
    uint8_t code = 0;
    // 0xFF bytes in a row are fill bytes: the marker code is the first other byte.
    do {
      if (!ReadByte(stream, code)) return;
    } while (code == 0xFF);

    const TMarkerKind kind = KindOf(code);
    if (kind == TMarkerKind::kNoSegment) continue;
    if (kind == TMarkerKind::kFrameOrEnd) return;
    int64_t payloadLength = 0;
    if (!ReadSegmentLength(stream, payloadLength)) return;
    if (kind == TMarkerKind::kSegment) {
      stream.Seek(payloadLength, TSeekOrigin::soCurrent);
      continue;
    }
    const std::vector<uint8_t> payload = stream.ReadBytes(payloadLength);
    if (static_cast<int64_t>(payload.size()) < payloadLength) return;  // cut short
    if (!chunks.Add(payload)) continue;
    if (chunks.SeenCount() == chunks.DeclaredCount()) return;
  }
}

}  // namespace

bool TJpegICCChunks::Add(std::span<const uint8_t> payload) {
  if (payload.size() < kIccChunkHeaderSize) return false;
  if (std::memcmp(payload.data(), kIccSignature, kIccSignatureSize) != 0) return false;
  const int sequence = payload[kIccSignatureSize];
  // Sequence numbers start at 1; a 0 wraps round to the last index.
  const auto index = static_cast<size_t>((sequence + kMaxChunkIndexes - 1) % kMaxChunkIndexes);
  if (fChunks.size() <= index) fChunks.resize(index + 1);
  fChunks[index].assign(payload.begin() + kIccChunkHeaderSize, payload.end());
  fDeclaredCount = payload[kIccSignatureSize + 1];
  ++fSeenCount;
  return true;
}

std::vector<uint8_t> TJpegICCChunks::Assemble() const {
  size_t total = 0;
  for (const auto& chunk : fChunks) total += chunk.size();
  std::vector<uint8_t> profile;
  profile.reserve(total);
  for (const auto& chunk : fChunks) profile.insert(profile.end(), chunk.begin(), chunk.end());
  return profile;
}

void GatherJpegICCProfile(TImgStream& stream, TIOParamsVals& params) {
  const int64_t start = stream.Position();
  TJpegICCChunks chunks;
  {
    TImgBufferedReadStream view(stream, false, kScanBufferSize);
    ScanForChunks(view, chunks);
  }
  stream.SetPosition(start);

  const std::vector<uint8_t> profile = chunks.Assemble();
  if (!profile.empty()) params.InputICCProfile().LoadFromBuffer(profile.data(), profile.size());
}

}  // namespace tw
