// libjpeg's data source over a TImgStream. A stream that holds its bytes in memory lends them
// in place; any other is read through a buffer of up to 64 KiB. When the data runs out an
// end-of-image marker is supplied so that decoding ends cleanly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "formats/jpeg/jpeg_lib.h"
#include "imageio/img_stream.h"

namespace tw {

class TJpegStreamSource;

// The part libjpeg reaches through cinfo->src; plain data, pub first.
struct TJpegSourceState {
  jpeg_source_mgr pub;
  TImgStream* stream;        // unowned
  bool* abortFlag;           // unowned
  TJpegStreamSource* owner;  // unowned: holds the copy buffer, made on first need
  bool startOfFile;          // nothing delivered yet
  bool endOfData;            // the stream gave no more bytes
  uint8_t endMarker[2];      // the end-of-image marker supplied after the data
};

class TJpegStreamSource {
 public:
  static constexpr size_t kBufferSize = 65536;

  TJpegStreamSource() = default;
  TJpegStreamSource(const TJpegStreamSource&) = delete;
  TJpegStreamSource& operator=(const TJpegStreamSource&) = delete;

  // Makes cinfo read from the stream's position on. An empty stream sets the abort flag at
  // the first fill. May be called again to switch streams (tables first, then the image).
  void Attach(j_decompress_ptr cinfo, TImgStream& stream, bool* abortFlag);

  // The buffer for streams that cannot lend their bytes: up to kBufferSize bytes, no more
  // than what is left of the stream. May throw std::bad_alloc.
  std::span<uint8_t> CopyBuffer(int64_t left);

 private:
  TJpegSourceState fState{};
  // Left uninitialised: libjpeg only ever sees the bytes a read has just put there.
  std::unique_ptr<uint8_t[]> fBuffer;
  size_t fCapacity = 0;
};

}  // namespace tw
