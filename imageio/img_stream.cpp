/*
 * Gives the stream base a read bounded by the bytes left, and implements the memory stream. The
 * memory stream owns a vector or views caller bytes; Data picks the active one, and reading,
 * seeking and sizing all go through it.
 */
#include "imageio/img_stream.h"

#include <algorithm>
#include <cstring>

namespace tw {

std::vector<uint8_t> TImgStream::ReadBytes(int64_t count) {
  if (count <= 0) return {};
  // Example: size 100, position 90, count 1000 reads at most 10 bytes.
  const int64_t left = std::max<int64_t>(0, Size() - Position());
  count = std::min(count, left);
  // Bytes the stream holds in memory are copied once, not cleared first and read into.
  const std::span<const uint8_t> lent = ReadView(count);
  std::vector<uint8_t> bytes(lent.begin(), lent.end());
  const auto rest = count - static_cast<int64_t>(bytes.size());
  if (rest <= 0) return bytes;
  bytes.resize(static_cast<size_t>(count));
  // Bytes the stream could not lend are read into the tail. The vector then shrinks to what
  // arrived, and a negative count from Read adds nothing.
  const int64_t got = Read(bytes.data() + lent.size(), rest);
  bytes.resize(lent.size() + static_cast<size_t>(std::max<int64_t>(0, got)));
  return bytes;
}

TImgMemStream TImgMemStream::View(std::span<const uint8_t> bytes) {
  TImgMemStream stream;
  stream.fView = bytes.data();
  stream.fViewSize = bytes.size();
  stream.fIsView = true;
  return stream;
}

std::span<const uint8_t> TImgMemStream::Data() const {
  if (fIsView) return {fView, fViewSize};
  return {fOwned.data(), fOwned.size()};
}

int64_t TImgMemStream::Read(void* buffer, int64_t count) {
  const std::span<const uint8_t> bytes = ReadView(count);
  if (!bytes.empty()) std::memcpy(buffer, bytes.data(), bytes.size());
  return static_cast<int64_t>(bytes.size());
}

std::span<const uint8_t> TImgMemStream::ReadView(int64_t count) {
  const auto data = Data();
  const int64_t size = static_cast<int64_t>(data.size());
  // A non-positive count, or a position at or past the end, returns empty without moving.
  if (count <= 0 || fPosition >= size) return {};
  const int64_t n = std::min(count, size - fPosition);
  const auto bytes = data.subspan(static_cast<size_t>(fPosition), static_cast<size_t>(n));
  fPosition += n;
  return bytes;
}

int64_t TImgMemStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t target = offset;
  if (origin == TSeekOrigin::soCurrent) target = fPosition + offset;
  if (origin == TSeekOrigin::soEnd) target = Size() + offset;
  // Negative targets clamp to 0; targets past the end are kept, and reads there return nothing.
  fPosition = std::max<int64_t>(0, target);
  return fPosition;
}

void TImgMemStream::Write(const void* data, size_t count) {
  // Writes to a view are dropped silently, and a write never moves the position.
  if (fIsView || count == 0) return;
  const auto* bytes = static_cast<const uint8_t*>(data);
  fOwned.insert(fOwned.end(), bytes, bytes + count);
}

void TImgMemStream::Clear() {
  fOwned.clear();
  fView = nullptr;
  fViewSize = 0;
  fIsView = false;
  fPosition = 0;
}

}  // namespace tw
