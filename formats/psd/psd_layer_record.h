// One layer record of a PSD layer section: its rectangle, channels, blending values, mask
// rectangle, name and additional information keys.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "formats/psd/img_layer.h"
#include "formats/psd/psd_input.h"

namespace tw {

struct TPSDLayerChannel {
  int16_t id = 0;       // -1 transparency, -2 user mask, 0 and up colour channels
  uint32_t length = 0;  // bytes of the channel's data, its compression field included
};

struct TPSDLayerMask {
  int32_t top = 0;
  int32_t left = 0;
  int32_t bottom = 0;
  int32_t right = 0;
  uint8_t defaultColor = 0;
  uint8_t flags = 0;
};

struct TPSDAdditionalInfo {
  std::array<char, 4> signature{};
  std::array<char, 4> key{};
  uint32_t length = 0;
};

struct TPSDLayerRecord {
  int32_t top = 0;
  int32_t left = 0;
  int32_t bottom = 0;
  int32_t right = 0;
  std::vector<TPSDLayerChannel> channels;
  std::array<char, 4> blendMode{};
  uint8_t opacity = 255;
  uint8_t clipping = 0;
  uint8_t flags = 0;
  TPSDLayerMask mask;  // all zero when the layer has no mask
  std::string name;
  std::vector<TPSDAdditionalInfo> additional;  // the blocks' keys; their data is not kept

  int64_t Width() const { return static_cast<int64_t>(right) - left; }
  int64_t Height() const { return static_cast<int64_t>(bottom) - top; }
};

// Reads one record from the input's position and leaves the input just after it. False
// when the stream ends inside the record's fixed part, channel list or extra data.
bool ReadPSDLayerRecord(TPSDInput& input, TPSDLayerRecord& record);

// Parses the extra data of a record (mask block, blending ranges, name, additional
// information). Parts that do not fit in the data are left empty.
void ParsePSDLayerExtraData(std::span<const uint8_t> extra, TPSDLayerRecord& record);

// A layer with the record's position, opacity, name, visibility and clipping.
std::unique_ptr<TImgLayer> MakePSDLayer(const TPSDLayerRecord& record);

}  // namespace tw
