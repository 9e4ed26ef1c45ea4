// libjpeg's data source over a TImgStream: a 64 KiB buffer refilled from the stream, and an
// end-of-image marker supplied when the data runs out so that decoding ends cleanly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "formats/jpeg/jpeg_lib.h"
#include "imageio/img_stream.h"

namespace tw {

// The part libjpeg reaches through cinfo->src; plain data, pub first.
struct TJpegSourceState {
  jpeg_source_mgr pub;
  TImgStream* stream;  // unowned
  bool* abortFlag;     // unowned
  uint8_t* buffer;     // unowned: the owning TJpegStreamSource's buffer
  bool startOfFile;    // nothing delivered yet
  bool endOfData;      // the stream gave no more bytes
};

class TJpegStreamSource {
 public:
  static constexpr size_t kBufferSize = 65536;

  TJpegStreamSource();
  TJpegStreamSource(const TJpegStreamSource&) = delete;
  TJpegStreamSource& operator=(const TJpegStreamSource&) = delete;

  // Makes cinfo read from the stream's position on. An empty stream sets the abort flag at
  // the first fill. May be called again to switch streams (tables first, then the image).
  void Attach(j_decompress_ptr cinfo, TImgStream& stream, bool* abortFlag);

 private:
  TJpegSourceState fState{};
  // Left uninitialised: libjpeg only ever sees the bytes a read has just put there.
  std::unique_ptr<uint8_t[]> fBuffer;
};

}  // namespace tw
