// The layer and mask information section of a PSD file: skipped, or walked to read the
// layer records and decode each layer's channels into the layer list.
#pragma once

#include "formats/psd/psd_read_state.h"

namespace tw {

// Reads the section at the input's position and leaves the input at the section's end.
// Layers are read only when there is a layer list and either layer loading is on or the
// file has a single layer.
void ReadPSDLayerSection(TPSDReadState& state);

// Frees every layer whose bitmap has no pixels, together with a mask layer that follows it.
void RemoveEmptyPSDLayers(TImgLayerList& layers);

}  // namespace tw
