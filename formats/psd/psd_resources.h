// The image resource section of a PSD file: "8BIM" blocks whose handlers fill the
// parameters record (resolution, IPTC, thumbnail, ICC profile, transparent index, XMP).
#pragma once

#include <cstdint>
#include <span>

#include "formats/psd/psd_read_state.h"

namespace tw {

enum TPSDResourceId : uint16_t {
  psdResResolution = 1005,
  psdResIPTC = 1028,
  psdResThumbnail = 1036,
  psdResICCProfile = 1039,
  psdResTransparentIndex = 1047,
  psdResXMP = 1060,
};

// Reads the section at the input's position and leaves the input at the section's end.
void ReadPSDResources(TPSDReadState& state);

// Applies one resource block's data; unknown identifiers are ignored.
void HandlePSDResource(TPSDReadState& state, uint16_t id, std::span<const uint8_t> data);

}  // namespace tw
