#include "formats/jpeg/jpeg_stream_source.h"

namespace tw {
namespace {

TJpegSourceState& StateOf(j_decompress_ptr cinfo) {
  // pub is the first member of a standard-layout struct.
  return *reinterpret_cast<TJpegSourceState*>(cinfo->src);
}

void InitSource(j_decompress_ptr cinfo) {
  TJpegSourceState& state = StateOf(cinfo);
  state.startOfFile = true;
  state.endOfData = false;
  state.pub.next_input_byte = nullptr;
  state.pub.bytes_in_buffer = 0;
}

// Refills the buffer. A stream that fails to read counts as ended and aborts the read; the
// exception must not travel through libjpeg's C frames.
boolean FillInputBuffer(j_decompress_ptr cinfo) {
  TJpegSourceState& state = StateOf(cinfo);
  int64_t got = 0;
  if (!state.endOfData) {
    try {
      got = state.stream->Read(state.buffer, static_cast<int64_t>(TJpegStreamSource::kBufferSize));
    } catch (...) {
      got = 0;
      if (state.abortFlag) *state.abortFlag = true;
    }
  }
  if (got <= 0) {
    if (state.startOfFile && state.abortFlag) *state.abortFlag = true;
    state.endOfData = true;
    // An end-of-image marker lets libjpeg finish (filling missing rows) instead of failing.
    state.buffer[0] = 0xFF;
    state.buffer[1] = 0xD9;
    got = 2;
  }
  state.pub.next_input_byte = state.buffer;
  state.pub.bytes_in_buffer = static_cast<size_t>(got);
  state.startOfFile = false;
  return TRUE;
}

// Skips by refilling as often as needed; at the end of data the supplied end-of-image marker
// stays in the buffer so the decoder meets it next.
void SkipInputData(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  TJpegSourceState& state = StateOf(cinfo);
  auto left = static_cast<size_t>(count);
  while (left > state.pub.bytes_in_buffer) {
    left -= state.pub.bytes_in_buffer;
    FillInputBuffer(cinfo);
    if (state.endOfData) return;
  }
  state.pub.next_input_byte += left;
  state.pub.bytes_in_buffer -= left;
}

void TermSource(j_decompress_ptr) {}

}  // namespace

TJpegStreamSource::TJpegStreamSource()
    : fBuffer(std::make_unique_for_overwrite<uint8_t[]>(kBufferSize)) {}

void TJpegStreamSource::Attach(j_decompress_ptr cinfo, TImgStream& stream, bool* abortFlag) {
  fState.pub.init_source = InitSource;
  fState.pub.fill_input_buffer = FillInputBuffer;
  fState.pub.skip_input_data = SkipInputData;
  fState.pub.resync_to_restart = jpeg_resync_to_restart;
  fState.pub.term_source = TermSource;
  fState.stream = &stream;
  fState.abortFlag = abortFlag;
  fState.buffer = fBuffer.get();
  cinfo->src = &fState.pub;
  InitSource(cinfo);
}

}  // namespace tw
