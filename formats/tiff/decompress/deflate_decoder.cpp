#include "formats/tiff/decompress/deflate_decoder.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <string>

namespace tw {

namespace {

constexpr size_t kGrowthUnit = 256;

// Owns a zlib inflate stream for the duration of one strip.
class TInflater {
 public:
  TInflater() {
    if (inflateInit(&fStream) != Z_OK) throw ETIFFDeflateError("zlib: cannot start inflating");
  }
  ~TInflater() { inflateEnd(&fStream); }
  TInflater(const TInflater&) = delete;
  TInflater& operator=(const TInflater&) = delete;
  z_stream& Stream() { return fStream; }

 private:
  z_stream fStream{};
};

[[noreturn]] void RaiseZlibError(int code, const z_stream& stream) {
  std::string text = "zlib error ";
  text += std::to_string(code);
  if (stream.msg != nullptr) {
    text += ": ";
    text += stream.msg;
  }
  throw ETIFFDeflateError(text);
}

}  // namespace

std::vector<uint8_t> InflateStrip(const uint8_t* data, size_t length, size_t maxOutput) {
  std::vector<uint8_t> output;
  if (maxOutput == 0) return output;

  TInflater inflater;
  z_stream& stream = inflater.Stream();
  // The buffer starts at the input size rounded up to whole growth units and grows by that
  // amount, never past what the strip can use.
  const size_t step = std::max(kGrowthUnit, (length + kGrowthUnit - 1) / kGrowthUnit * kGrowthUnit);
  size_t produced = 0;
  size_t inputLeft = length;
  const uint8_t* input = data;

  while (true) {
    if (produced == output.size()) {
      if (produced >= maxOutput) break;  // everything the image needs is here
      output.resize(std::min(maxOutput, output.size() + step));
    }
    const auto inputChunk = static_cast<uInt>(std::min<size_t>(inputLeft, UINT_MAX));
    const auto outputChunk =
        static_cast<uInt>(std::min<size_t>(output.size() - produced, UINT_MAX));
    stream.next_in = const_cast<Bytef*>(input);
    stream.avail_in = inputChunk;
    stream.next_out = output.data() + produced;
    stream.avail_out = outputChunk;

    const int result = inflate(&stream, Z_NO_FLUSH);
    const size_t consumed = inputChunk - stream.avail_in;
    input += consumed;
    inputLeft -= consumed;
    produced += outputChunk - stream.avail_out;

    if (result == Z_STREAM_END) break;
    if (result == Z_BUF_ERROR && stream.avail_out > 0 && inputLeft == 0)
      RaiseZlibError(result, stream);  // the stream ends before its end marker
    if (result != Z_OK && result != Z_BUF_ERROR) RaiseZlibError(result, stream);
    if (result == Z_OK && inputLeft == 0 && stream.avail_out > 0)
      RaiseZlibError(Z_BUF_ERROR, stream);  // all input used, no end marker
  }
  output.resize(produced);
  return output;
}

}  // namespace tw
