/*
 * Implements TPSDInput's big-endian reads on top of its stream. A short read never returns an
 * error on the spot: it clears fOk, which stays cleared until ClearFailure, so a caller can read a
 * whole structure and test Ok() once.
 */
#include "formats/psd/psd_input.h"

#include <algorithm>
#include <cstring>

namespace tw {

int64_t TPSDInput::Remaining() {
  return std::max<int64_t>(0, Size() - Position());
}

int64_t TPSDInput::ReadUpTo(void* buffer, int64_t count) {
  if (count <= 0) return 0;
  // The stream's count is clamped to 0..count, so an odd return can neither index past buffer nor
  // go negative.
  const int64_t got = std::clamp<int64_t>(fStream.Read(buffer, count), 0, count);
  if (got < count) fOk = false;
  return got;
}

bool TPSDInput::Bytes(void* buffer, int64_t count) {
  if (count <= 0) return true;
  const int64_t got = ReadUpTo(buffer, count);
  if (got == count) return true;
  // The unread tail is zeroed, so U16 or U32 on a truncated file still returns defined values.
  std::memset(static_cast<uint8_t*>(buffer) + got, 0, static_cast<size_t>(count - got));
  return false;
}

uint8_t TPSDInput::U8() {
  uint8_t b = 0;
  Bytes(&b, 1);
  return b;
}

uint16_t TPSDInput::U16() {
  uint8_t b[2];
  Bytes(b, 2);
  return static_cast<uint16_t>((b[0] << 8) | b[1]);
}

uint32_t TPSDInput::U32() {
  uint8_t b[4];
  Bytes(b, 4);
  return (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
         (static_cast<uint32_t>(b[2]) << 8) | b[3];
}

std::vector<uint8_t> TPSDInput::Block(int64_t count) {
  if (count <= 0) return {};
  if (count > Remaining()) {
    fOk = false;
    return {};
  }
  std::vector<uint8_t> bytes = fStream.ReadBytes(count);
  if (static_cast<int64_t>(bytes.size()) != count) {
    fOk = false;
    return {};
  }
  return bytes;
}

void TPSDInput::Skip(int64_t count) {
  if (count != 0) SetPosition(Position() + count);
}

}  // namespace tw
