#include "formats/psd/psd_layer_section.h"

#include <cstdlib>

#include "formats/psd/psd_layer_channels.h"
#include "formats/psd/psd_layer_record.h"

namespace tw {
namespace {

// Reads `count` records and makes a layer for each; false when the stream ends inside them.
bool ReadRecords(TPSDReadState& state, int count, std::vector<TPSDLayerRecord>& records,
                 TImgLayerList& layers) {
  for (int i = 0; i < count; ++i) {
    TPSDLayerRecord record;
    if (!ReadPSDLayerRecord(state.input, record)) return false;
    layers.push_back(MakePSDLayer(record));
    records.push_back(std::move(record));
  }
  return true;
}

}  // namespace

void RemoveEmptyPSDLayers(TImgLayerList& layers) {
  TImgLayerList kept;
  kept.reserve(layers.size());
  for (size_t i = 0; i < layers.size(); ++i) {
    const TImgBitmap& bitmap = layers[i]->Bitmap();
    if (bitmap.Width() != 0 && bitmap.Height() != 0) {
      kept.push_back(std::move(layers[i]));
    } else if (i + 1 < layers.size() && layers[i + 1]->IsMask) {
      ++i;  // the mask of a removed layer goes with it
    }
  }
  layers = std::move(kept);
}

void ReadPSDLayerSection(TPSDReadState& state) {
  TPSDInput& input = state.input;
  input.ClearFailure();
  const int32_t sectionLength = input.I32();
  const int64_t sectionStart = input.Position();
  const int64_t sectionEnd = sectionStart + (sectionLength > 0 ? sectionLength : 0);
  if (sectionLength > 0) {
    input.U32();  // layer information length
    // A negative count marks a merged image whose first alpha channel holds transparency.
    const int layerCount = std::abs(static_cast<int>(input.I16()));
    const bool readLayers = input.Ok() && state.layers && (layerCount < 2 || state.loadLayers);
    if (readLayers) {
      std::vector<TPSDLayerRecord> records;
      TImgLayerList layers;
      if (ReadRecords(state, layerCount, records, layers))
        DecodePSDLayerChannels(state, records, std::move(layers));
    }
    // The global layer mask information that follows holds nothing the reader keeps.
    input.SetPosition(sectionEnd);
    if (!readLayers) return;
  }
  if (state.layers) RemoveEmptyPSDLayers(*state.layers);
}

}  // namespace tw
