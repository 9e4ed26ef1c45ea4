// Big-endian reads from a stream for the PSD reader. A short read marks the input failed
// and yields zeros, so a truncated file gives defined values and parsers check once.
#pragma once

#include <cstdint>
#include <vector>

#include "imageio/img_stream.h"

namespace tw {

class TPSDInput {
 public:
  explicit TPSDInput(TImgStream& stream) : fStream(stream) {}

  TImgStream& Stream() { return fStream; }
  bool Ok() const { return fOk; }
  void Fail() { fOk = false; }
  // Starts a new part of the file with a clean record of failures.
  void ClearFailure() { fOk = true; }

  int64_t Position() { return fStream.Position(); }
  void SetPosition(int64_t position) { fStream.SetPosition(position < 0 ? 0 : position); }
  int64_t Size() { return fStream.Size(); }
  // Bytes between the position and the end of the stream (0 past the end).
  int64_t Remaining();

  uint8_t U8();
  uint16_t U16();
  uint32_t U32();
  int16_t I16() { return static_cast<int16_t>(U16()); }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  // Reads exactly count bytes; on a short read the missing bytes are zero and the input fails.
  bool Bytes(void* buffer, int64_t count);
  // Reads up to count bytes and returns how many arrived; fewer than count fails the input.
  int64_t ReadUpTo(void* buffer, int64_t count);
  // Reads count bytes into a vector, or fails (and returns nothing) when the stream holds
  // fewer: the stream's size bounds the allocation.
  std::vector<uint8_t> Block(int64_t count);
  // Moves count bytes forward (or back, for a negative count) from the position.
  void Skip(int64_t count);

 private:
  TImgStream& fStream;  // unowned
  bool fOk = true;
};

}  // namespace tw
