/*
 * Serves reads and seeks on a source stream from one heap buffer that mirrors a run of source
 * bytes. A seek that lands inside the valid bytes only moves the offset. Any other seek refills
 * the buffer from the new position, and so does running out of bytes when there is no room left to
 * append. ReadView hands out spans into the buffer, which a later refill overwrites. Read copies
 * such spans until count is met.
 */
#include "imageio/buffered_read_stream.h"

#include <algorithm>
#include <cstring>

#include "imageio/errors.h"

namespace tw {

TImgBufferedReadStream::TImgBufferedReadStream(TImgStream& source, bool relative, int bufferSize,
                                               int firstFill)
    : fStream(source), fBufferSize(std::max(1, bufferSize)) {
  fPosition = source.Position();
  fRelativePosition = relative ? fPosition : 0;
  fSize = source.Size();
  // The buffer never holds more than the whole source: small files cost small buffers.
  fBufferSize = std::clamp<int64_t>(fSize, 1, fBufferSize);
  // A firstFill of 0 or less means the first read fills the whole buffer.
  fFirstFill = firstFill > 0 ? std::min<int64_t>(firstFill, fBufferSize) : fBufferSize;
  fMemory = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(fBufferSize));
  Fill();
}

void TImgBufferedReadStream::Fill() {
  fStream.Seek(fPosition, TSeekOrigin::soBeginning);
  const int64_t want = std::clamp<int64_t>(fSize - fPosition, 0, fFirstFill);
  // A negative result from the source counts as nothing read.
  fFilled = want > 0 ? std::max<int64_t>(0, fStream.Read(fMemory.get(), want)) : 0;
  fPositionBuf = 0;
}

bool TImgBufferedReadStream::Append() {
  const int64_t want = std::min(fBufferSize - fFilled, fSize - fPosition);
  // Appending only once every buffered byte is consumed keeps the buffer's end at fPosition, so
  // the bytes read here land right after it.
  if (fPositionBuf != fFilled || want <= 0) return false;
  fStream.Seek(fPosition, TSeekOrigin::soBeginning);
  const int64_t got = std::max<int64_t>(0, fStream.Read(fMemory.get() + fFilled, want));
  fFilled += got;
  return got > 0;
}

int64_t TImgBufferedReadStream::Read(void* buffer, int64_t count) {
  if (count < 1) {
    fOverPosition = false;
    return 0;
  }
  auto* out = static_cast<uint8_t*>(buffer);
  int64_t copied = 0;
  // Each view sets the end flag for what is still asked, which leaves it as one read of count
  // bytes would.
  while (copied < count) {
    const std::span<const uint8_t> view = ReadView(count - copied);
    if (view.empty()) break;  // the end, or a source that delivered less than its size promised
    std::memcpy(out + copied, view.data(), view.size());
    copied += static_cast<int64_t>(view.size());
  }
  return copied;
}

int64_t TImgBufferedReadStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t target = 0;
  switch (origin) {
    case TSeekOrigin::soBeginning:
      target = fRelativePosition + offset;
      break;
    case TSeekOrigin::soCurrent:
      target = fPosition + offset;
      break;
    case TSeekOrigin::soEnd:
      target = fSize - offset;
      break;
  }
  fOverPosition = false;
  if (target < 0) target = 0;
  if (target >= fSize) {
    target = fSize;
    fOverPosition = true;
  }
  // The target's offset inside the buffer. With absolute bytes 1000..5095 buffered and fPosition
  // 1500 at offset 500, a seek to 3000 gives 2000 and needs no read.
  const int64_t inBuffer = fPositionBuf + target - fPosition;
  if (inBuffer >= 0 && inBuffer < fBufferSize && inBuffer <= fFilled) {
    fPositionBuf = inBuffer;
    fPosition = target;
  } else {
    fPosition = target;
    Fill();
  }
  return target - fRelativePosition;
}

std::span<const uint8_t> TImgBufferedReadStream::ReadView(int64_t count) {
  fOverPosition = false;
  const int64_t left = std::max<int64_t>(0, fSize - fPosition);
  if (count > left) {
    fOverPosition = true;
    count = left;
  }
  if (count < 1) return {};
  // An exhausted buffer first tries to grow; when it is full, or the source gave nothing, it
  // restarts at fPosition.
  if (fPositionBuf >= fFilled && !Append()) {
    Fill();
    if (fFilled == 0) return {};  // the source delivered less than its size promised
  }
  const int64_t n = std::min(count, fFilled - fPositionBuf);
  const std::span<const uint8_t> bytes{fMemory.get() + fPositionBuf, static_cast<size_t>(n)};
  fPositionBuf += n;
  fPosition += n;
  return bytes;
}

void TImgBufferedReadStream::Write(const void*, int64_t) {
  throw EImgError("TImgBufferedReadStream cannot write!");
}

}  // namespace tw
