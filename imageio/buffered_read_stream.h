// A read-only buffered view of another stream. With the relative flag, position 0 is the
// source's position at creation, so a reader sees data that starts inside a file as a
// stream of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "imageio/img_stream.h"

namespace tw {

class TImgBufferedReadStream final : public TImgStream {
 public:
  // firstFill, when smaller than bufferSize, is what a read at a new place brings in: reading
  // on past it appends to the buffer, up to bufferSize, keeping what was read. A caller that
  // mostly needs a few KiB at the start of a file or of a directory reads no more than that.
  TImgBufferedReadStream(TImgStream& source, bool relative, int bufferSize, int firstFill = 0);

  int64_t Read(void* buffer, int64_t count) override;
  std::span<const uint8_t> ReadView(int64_t count) override;
  // From soEnd a positive offset moves back from the end. Targets are clamped to 0 and to
  // the end (which sets OverPosition). Returns the position relative to the origin.
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return fSize - fRelativePosition; }
  // Writing is not possible: throws "TImgBufferedReadStream cannot write!".
  void Write(const void* data, int64_t count);
  // The last read or seek hit the end.
  bool OverPosition() const { return fOverPosition; }

 private:
  // Reads from fPosition into an emptied buffer, at most fFirstFill bytes.
  void Fill();
  // Reads on into the buffer's free room; false when it has none or nothing came.
  bool Append();

  TImgStream& fStream;  // unowned
  int64_t fBufferSize;
  int64_t fFirstFill;
  std::unique_ptr<uint8_t[]> fMemory;  // uninitialised; bytes past fFilled are never read
  int64_t fFilled = 0;                 // valid bytes in the buffer
  int64_t fPosition = 0;               // absolute position in the source
  int64_t fPositionBuf = 0;            // offset of fPosition inside the buffer
  int64_t fSize = 0;                   // the source's size, taken once
  int64_t fRelativePosition = 0;
  bool fOverPosition = false;
};

}  // namespace tw
