#include "formats/psd/psd_layer_channels.h"

#include <algorithm>
#include <limits>

#include "formats/psd/psd_channel.h"
#include "formats/psd/psd_rows.h"

namespace tw {
namespace {

constexpr int16_t kUserMaskChannel = -2;
constexpr int64_t kCompressionFieldSize = 2;

bool FitsBitmap(int64_t width, int64_t height) {
  constexpr int64_t kMax = std::numeric_limits<int>::max();
  return width >= 0 && height >= 0 && width <= kMax && height <= kMax;
}

// The mask layer of a user mask channel.
std::unique_ptr<TImgLayer> MakeMaskLayer(const TPSDLayerMask& mask) {
  auto maskLayer = std::make_unique<TImgLayer>();
  maskLayer->IsMask = true;
  maskLayer->Visible = false;
  maskLayer->PosX = mask.left;
  maskLayer->PosY = mask.top;
  return maskLayer;
}

// Decodes one channel whose data (compression field first) spans `length` bytes at the
// input's position. Data that cannot fill the channel's rows decodes nothing.
void DecodeOneChannel(TPSDReadState& state, TImgBitmap& bitmap, const TPSDImageShape& shape,
                      int channel, int64_t length) {
  TPSDInput& input = state.input;
  if (!FitsBitmap(shape.width, shape.height) || length < kCompressionFieldSize) return;
  // No pixels, nothing to decode: rows of width 0 are "filled" by no data at all, however
  // many a damaged record claims.
  if (shape.width == 0 || shape.height == 0) return;
  input.ClearFailure();
  TPSDRowTable rows;
  rows.compression = input.U16();
  if (!input.Ok() || (rows.compression != psdRaw && rows.compression != psdPackBits)) return;
  const auto height = static_cast<size_t>(shape.height);
  int64_t dataBytes = std::min(length - kCompressionFieldSize, input.Remaining());
  if (rows.compression == psdPackBits) {
    if (static_cast<uint64_t>(dataBytes) / 2 < height) return;
    if (!ReadPSDRowLengths(input, height, rows)) return;
    dataBytes -= static_cast<int64_t>(2 * height);
    dataBytes = static_cast<int64_t>(
        std::min<uint64_t>(static_cast<uint64_t>(dataBytes), rows.PackedBytes(0, height)));
  }
  const uint64_t rawRowSize = PSDRawRowSize(static_cast<uint64_t>(shape.width), shape.depth);
  if (!PSDDataCanFill(rows.compression, rawRowSize, height, static_cast<uint64_t>(dataBytes)))
    return;
  PSDDecodeChannel(input, bitmap, shape, state.colorTable ? &*state.colorTable : nullptr,
                   state.transparentIndex, rows, channel);
}

TPSDImageShape LayerShape(const TPSDReadState& state, int64_t width, int64_t height) {
  TPSDImageShape shape;
  shape.width = FitsBitmap(width, height) ? static_cast<int>(width) : -1;
  shape.height = FitsBitmap(width, height) ? static_cast<int>(height) : -1;
  shape.depth = state.header.depth;
  shape.mode = state.header.mode;
  return shape;
}

}  // namespace

void DecodePSDLayerChannels(TPSDReadState& state, const std::vector<TPSDLayerRecord>& records,
                            TImgLayerList layers) {
  TPSDInput& input = state.input;
  int64_t channelStart = input.Position();
  const size_t count = std::min(records.size(), layers.size());
  for (size_t i = 0; i < count; ++i) {
    const TPSDLayerRecord& record = records[i];
    TImgLayerList masks;
    for (const TPSDLayerChannel& channel : record.channels) {
      input.SetPosition(channelStart);
      channelStart += channel.length;
      if (channel.id == kUserMaskChannel) {
        const TPSDLayerMask& mask = record.mask;
        masks.push_back(MakeMaskLayer(mask));
        // Mask samples are kept as 8-bit grey, also in 16-bit documents.
        TPSDImageShape shape = LayerShape(state, static_cast<int64_t>(mask.right) - mask.left,
                                          static_cast<int64_t>(mask.bottom) - mask.top);
        shape.mode = psdGrayscale;
        shape.format = pf8g;
        DecodeOneChannel(state, masks.back()->Bitmap(), shape, 0, channel.length);
        continue;
      }
      const TPSDImageShape shape = LayerShape(state, record.Width(), record.Height());
      if (PSDChannelPlace(shape.mode, shape.depth, channel.id).role == TPSDChannelRole::None)
        continue;
      DecodeOneChannel(state, layers[i]->Bitmap(), shape, channel.id, channel.length);
    }
    // Each mask goes right after its layer, so a later mask comes before an earlier one.
    state.layers->push_back(std::move(layers[i]));
    for (auto mask = masks.rbegin(); mask != masks.rend(); ++mask)
      state.layers->push_back(std::move(*mask));
    state.progress.Report(static_cast<int>(i * 100 / count));
  }
  input.SetPosition(channelStart);
}

}  // namespace tw
