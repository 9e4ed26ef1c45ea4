// The merged (composite) image of a PSD file, which follows the layer section.
#pragma once

#include "formats/psd/psd_read_state.h"

namespace tw {

// Whether the merged image is wanted: there is a bitmap, no layers were loaded in its place
// and no thumbnail was taken instead.
bool PSDWantsMergedImage(const TPSDReadState& state);

// Decodes the merged image at the input's position into state.bitmap. Mode and depth pairs
// that are not decoded leave the bitmap as it was; ZIP-compressed data (not decoded) leaves
// it empty. A file too short for the image the header claims is refused: the abort flag is
// set and nothing is allocated.
void DecodePSDMergedImage(TPSDReadState& state);

}  // namespace tw
