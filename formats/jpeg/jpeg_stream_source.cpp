#include "formats/jpeg/jpeg_stream_source.h"

#include <algorithm>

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

// Delivers the stream's next bytes: lent in place where the stream holds them in memory,
// else copied into the buffer. A stream that fails to read counts as ended and aborts the
// read; the exception must not travel through libjpeg's C frames.
size_t NextBytes(TJpegSourceState& state) {
  TImgStream& stream = *state.stream;
  const std::span<const uint8_t> view = stream.ReadView(TJpegStreamSource::kBufferSize);
  if (!view.empty()) {
    state.pub.next_input_byte = view.data();
    return view.size();
  }
  const int64_t left = stream.Size() - stream.Position();
  if (left <= 0) return 0;
  const std::span<uint8_t> buffer = state.owner->CopyBuffer(left);
  const int64_t got = stream.Read(buffer.data(), static_cast<int64_t>(buffer.size()));
  state.pub.next_input_byte = buffer.data();
  return got > 0 ? static_cast<size_t>(got) : 0;
}

boolean FillInputBuffer(j_decompress_ptr cinfo) {
  TJpegSourceState& state = StateOf(cinfo);
  size_t got = 0;
  if (!state.endOfData) {
    try {
      got = NextBytes(state);
    } catch (...) {
      got = 0;
      if (state.abortFlag) *state.abortFlag = true;
    }
  }
  if (got == 0) {
    if (state.startOfFile && state.abortFlag) *state.abortFlag = true;
    state.endOfData = true;
    // An end-of-image marker lets libjpeg finish (filling missing rows) instead of failing.
    state.endMarker[0] = 0xFF;
    state.endMarker[1] = 0xD9;
    state.pub.next_input_byte = state.endMarker;
    got = 2;
  }
  state.pub.bytes_in_buffer = got;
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

void TJpegStreamSource::Attach(j_decompress_ptr cinfo, TImgStream& stream, bool* abortFlag) {
  fState.pub.init_source = InitSource;
  fState.pub.fill_input_buffer = FillInputBuffer;
  fState.pub.skip_input_data = SkipInputData;
  fState.pub.resync_to_restart = jpeg_resync_to_restart;
  fState.pub.term_source = TermSource;
  fState.stream = &stream;
  fState.abortFlag = abortFlag;
  fState.owner = this;
  cinfo->src = &fState.pub;
  InitSource(cinfo);
}

std::span<uint8_t> TJpegStreamSource::CopyBuffer(int64_t left) {
  // A small file needs no more than itself.
  const auto size = static_cast<size_t>(std::clamp<int64_t>(left, 1, kBufferSize));
  if (size > fCapacity) {
    fBuffer = std::make_unique_for_overwrite<uint8_t[]>(size);
    fCapacity = size;
  }
  return {fBuffer.get(), size};
}

}  // namespace tw
