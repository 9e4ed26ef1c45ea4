#include "formats/jpeg/jpeg_icc_chunks.h"

#include <cstring>

#include "formats/jpeg/jpeg_segment_scanner.h"
#include "icc/img_icc.h"

namespace tw {
namespace {

// "ICC_PROFILE" with its terminating zero, then sequence number and chunk count.
constexpr char kIccSignature[] = "ICC_PROFILE";
constexpr size_t kIccSignatureSize = sizeof(kIccSignature);  // includes the zero
constexpr size_t kIccChunkHeaderSize = kIccSignatureSize + 2;
constexpr int kMaxChunkIndexes = 256;

// Walks the markers; stops at a frame header, the end of image, the end of data, a segment
// length no segment can have, or once as many chunks were seen as the last one declared.
void ScanForChunks(TJpegByteWalker& walker, TJpegICCChunks& chunks) {
  uint8_t code = 0;
  while (NextJpegMarker(walker, code)) {
    if (!JpegMarkerHasSegment(code)) continue;
    if (code == jpegmarker::kEOI || IsJpegFrameHeader(code)) return;
    int length = 0;
    if (!ReadJpegSegmentLength(walker, length) || length < 2) return;
    const int payloadLength = length - 2;
    if (code != jpegmarker::kAPP2) {
      if (!walker.Skip(payloadLength)) return;
      continue;
    }
    std::vector<uint8_t> payload;
    if (!walker.Take(payloadLength, payload)) return;  // cut short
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
    TJpegByteWalker walker(stream);
    ScanForChunks(walker, chunks);
  }
  stream.SetPosition(start);

  const std::vector<uint8_t> profile = chunks.Assemble();
  if (!profile.empty()) params.InputICCProfile().LoadFromBuffer(profile.data(), profile.size());
}

}  // namespace tw
