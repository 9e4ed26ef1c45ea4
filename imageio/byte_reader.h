// A bounds-checked cursor over bytes in memory. Every read fails safely at the end: it
// returns 0 and marks the reader failed, so parsers can read a whole record and check once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace tw {

class TByteReader {
 public:
  TByteReader() = default;
  explicit TByteReader(std::span<const uint8_t> bytes) : fBytes(bytes) {}
  TByteReader(const uint8_t* data, size_t size) : fBytes(data, size) {}

  bool Ok() const { return fOk; }
  size_t Position() const { return fPos; }
  size_t Size() const { return fBytes.size(); }
  size_t Remaining() const { return fBytes.size() - fPos; }
  bool AtEnd() const { return fPos >= fBytes.size(); }
  std::span<const uint8_t> Bytes() const { return fBytes; }

  // Moves to an absolute position; a position past the end fails the reader.
  bool Seek(size_t position) {
    if (position > fBytes.size()) return Fail();
    fPos = position;
    return true;
  }
  bool Skip(size_t count) {
    if (count > Remaining()) return Fail();
    fPos += count;
    return true;
  }
  // Copies exactly count bytes or fails without copying.
  bool Copy(void* out, size_t count) {
    if (count > Remaining()) return Fail();
    if (count) std::memcpy(out, fBytes.data() + fPos, count);
    fPos += count;
    return true;
  }
  // A sub-span of count bytes at the position, or an empty span and failure.
  std::span<const uint8_t> Take(size_t count) {
    if (count > Remaining()) {
      Fail();
      return {};
    }
    auto part = fBytes.subspan(fPos, count);
    fPos += count;
    return part;
  }

  uint8_t U8() { return static_cast<uint8_t>(Next(1)); }
  uint16_t U16BE() { return static_cast<uint16_t>(Next(2)); }
  uint32_t U32BE() { return static_cast<uint32_t>(Next(4)); }
  uint16_t U16LE() { return static_cast<uint16_t>(NextLE(2)); }
  uint32_t U32LE() { return static_cast<uint32_t>(NextLE(4)); }
  uint16_t U16(bool littleEndian) { return littleEndian ? U16LE() : U16BE(); }
  uint32_t U32(bool littleEndian) { return littleEndian ? U32LE() : U32BE(); }
  int16_t I16BE() { return static_cast<int16_t>(U16BE()); }
  int32_t I32BE() { return static_cast<int32_t>(U32BE()); }

 private:
  bool Fail() {
    fOk = false;
    return false;
  }
  uint64_t Next(size_t n) {
    if (n > Remaining()) {
      Fail();
      fPos = fBytes.size();
      return 0;
    }
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) v = (v << 8) | fBytes[fPos + i];
    fPos += n;
    return v;
  }
  uint64_t NextLE(size_t n) {
    if (n > Remaining()) {
      Fail();
      fPos = fBytes.size();
      return 0;
    }
    uint64_t v = 0;
    for (size_t i = n; i-- > 0;) v = (v << 8) | fBytes[fPos + i];
    fPos += n;
    return v;
  }

  std::span<const uint8_t> fBytes;
  size_t fPos = 0;
  bool fOk = true;
};

}  // namespace tw
