#include "imageio/img_stream.h"

#include <algorithm>
#include <cstring>

namespace tw {

std::vector<uint8_t> TImgStream::ReadBytes(int64_t count) {
  if (count <= 0) return {};
  const int64_t left = std::max<int64_t>(0, Size() - Position());
  count = std::min(count, left);
  if (const std::span<const uint8_t> ahead = ReadInPlace(count); !ahead.empty())
    return std::vector<uint8_t>(ahead.begin(), ahead.end());
  std::vector<uint8_t> bytes(static_cast<size_t>(count));
  const int64_t got = Read(bytes.data(), static_cast<int64_t>(bytes.size()));
  bytes.resize(static_cast<size_t>(std::max<int64_t>(0, got)));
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
  const auto data = Data();
  const int64_t size = static_cast<int64_t>(data.size());
  if (count <= 0 || fPosition >= size) return 0;
  const int64_t n = std::min(count, size - fPosition);
  std::memcpy(buffer, data.data() + fPosition, static_cast<size_t>(n));
  fPosition += n;
  return n;
}

std::span<const uint8_t> TImgMemStream::ReadView(int64_t count) {
  const auto data = Data();
  const int64_t size = static_cast<int64_t>(data.size());
  if (count <= 0 || fPosition >= size) return {};
  const int64_t n = std::min(count, size - fPosition);
  const auto bytes = data.subspan(static_cast<size_t>(fPosition), static_cast<size_t>(n));
  fPosition += n;
  return bytes;
}

std::span<const uint8_t> TImgMemStream::ReadInPlace(int64_t count) {
  const auto data = Data();
  const int64_t size = static_cast<int64_t>(data.size());
  if (count <= 0 || fPosition > size - count) return {};
  const auto bytes = data.subspan(static_cast<size_t>(fPosition), static_cast<size_t>(count));
  fPosition += count;
  return bytes;
}

int64_t TImgMemStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t target = offset;
  if (origin == TSeekOrigin::soCurrent) target = fPosition + offset;
  if (origin == TSeekOrigin::soEnd) target = Size() + offset;
  fPosition = std::max<int64_t>(0, target);
  return fPosition;
}

void TImgMemStream::Write(const void* data, size_t count) {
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
