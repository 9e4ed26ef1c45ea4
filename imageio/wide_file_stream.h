// A file opened for reading by its UTF-16 name; others may still read it.
#pragma once

#include <memory>
#include <string>

#include "imageio/img_stream.h"
#include "platform/file_handle.h"

namespace tw {

class TImgWideFileStream final : public TImgStream {
 public:
  // Throws EFOpenError "Cannot open file "<expanded name>". <system message>" on failure.
  explicit TImgWideFileStream(const std::u16string& fileName);
  // A file just found to be a regular file of size bytes (see
  // TFileHandle::OpenKnownRegularFile); throws as above.
  TImgWideFileStream(const std::u16string& fileName, int64_t size);

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return fFile->Size(); }

 private:
  std::unique_ptr<TFileHandle> fFile;
  int64_t fPosition = 0;
};

}  // namespace tw
