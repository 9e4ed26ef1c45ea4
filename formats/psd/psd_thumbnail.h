// The JPEG thumbnail of a PSD file (image resource 1036), decoded into the parameters
// record's thumbnail bitmap.
#pragma once

#include <cstdint>
#include <span>

#include "formats/psd/psd_read_state.h"

namespace tw {

// data is the whole resource: a 28-byte thumbnail header, then the JPEG data. Shorter data
// is ignored. With GetThumbnail set the thumbnail also becomes the decoded image and layer
// loading is turned off.
void LoadPSDThumbnail(TPSDReadState& state, std::span<const uint8_t> data);

}  // namespace tw
