// Decoding the channel image data of PSD layers into the layers' bitmaps.
#pragma once

#include <vector>

#include "formats/psd/psd_layer_record.h"
#include "formats/psd/psd_read_state.h"

namespace tw {

// Decodes the channel data that starts at the input's position, record after record and
// channel after channel, and appends each layer to state.layers; layers[i] is the layer made
// from records[i]. A user mask channel gives a mask layer, which follows its layer in the
// list. Each channel is found by the data lengths the records give, so a channel that is not
// decoded cannot shift the others.
void DecodePSDLayerChannels(TPSDReadState& state, const std::vector<TPSDLayerRecord>& records,
                            TImgLayerList layers);

}  // namespace tw
