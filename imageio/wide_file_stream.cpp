/*
 * Reads a file as an image stream at a position of its own, through ReadAt, so the handle's
 * position is never moved; a failed open throws EFOpenError.
 */
#include "imageio/wide_file_stream.h"

#include <algorithm>

#include "imageio/errors.h"

namespace tw {

TImgWideFileStream::TImgWideFileStream(const std::u16string& fileName) {
  std::string error;
  fFile = TFileHandle::OpenForReading(fileName, error);
  if (!fFile)
    throw EFOpenError("Cannot open file \"" + ExpandFileName(fileName) + "\". " + error, error);
}

TImgWideFileStream::TImgWideFileStream(const std::u16string& fileName, int64_t size) {
  std::string error;
  fFile = TFileHandle::OpenKnownRegularFile(fileName, size, error);
  if (!fFile)
    throw EFOpenError("Cannot open file \"" + ExpandFileName(fileName) + "\". " + error, error);
}

int64_t TImgWideFileStream::Read(void* buffer, int64_t count) {
  // At or past the end nothing is read, so a Seek beyond the size makes every later Read return 0.
  if (count <= 0 || fPosition >= Size()) return 0;
  // Reading at the position costs one system call where seeking first would cost two.
  const int64_t n = fFile->ReadAt(fPosition, buffer, count);
  fPosition += std::max<int64_t>(0, n);
  return n;
}

int64_t TImgWideFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t target = offset;
  if (origin == TSeekOrigin::soCurrent) target = fPosition + offset;
  if (origin == TSeekOrigin::soEnd) target = Size() + offset;
  // Targets before the start become 0, targets past the end are kept: at 50, Seek(-200, soCurrent)
  // gives 0; in a 100-byte file, Seek(-10, soEnd) gives 90.
  target = std::max<int64_t>(0, target);
  fPosition = target;
  return fPosition;
}

}  // namespace tw
