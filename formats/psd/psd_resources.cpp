#include "formats/psd/psd_resources.h"

#include <cstring>

#include "formats/psd/psd_thumbnail.h"
#include "icc/img_icc.h"
#include "imageio/byte_reader.h"

namespace tw {
namespace {

constexpr int32_t kFixedOne = 65536;  // 16.16 fixed point
constexpr size_t kResolutionInfoSize = 16;

void HandleResolution(TIOParamsVals& params, std::span<const uint8_t> data) {
  if (data.size() < kResolutionInfoSize) return;
  TByteReader reader(data);
  const int32_t horizontal = reader.I32BE();
  reader.Skip(4);  // unit and width unit: the value is taken as dots per inch
  const int32_t vertical = reader.I32BE();
  // Integer division truncates toward zero: 299.9 dpi gives 299.
  params.SetDpiX(horizontal / kFixedOne);
  params.SetDpiY(vertical / kFixedOne);
}

// Reads the block name: a length byte and its characters, padded to an even size.
void SkipResourceName(TPSDInput& input) {
  const int length = input.U8();
  input.Skip(length + ((1 + length) % 2));
}

}  // namespace

void HandlePSDResource(TPSDReadState& state, uint16_t id, std::span<const uint8_t> data) {
  TIOParamsVals& params = state.params;
  switch (id) {
    case psdResResolution:
      HandleResolution(params, data);
      break;
    case psdResIPTC:
      params.IPTC_Info().LoadFromStandardBuffer(data.data(), data.size());
      break;
    case psdResThumbnail:
      LoadPSDThumbnail(state, data);
      break;
    case psdResICCProfile:
      params.InputICCProfile().LoadFromBuffer(data.data(), data.size());
      state.profileFound = true;
      break;
    case psdResTransparentIndex:
      if (data.size() >= 2) state.transparentIndex = (data[0] << 8) | data[1];
      break;
    case psdResXMP:
      params.SetXMP_Info(std::string(data.begin(), data.end()));
      break;
    default:
      break;
  }
}

void ReadPSDResources(TPSDReadState& state) {
  TPSDInput& input = state.input;
  input.ClearFailure();
  const int32_t sectionLength = input.I32();
  const int64_t sectionEnd = input.Position() + (sectionLength > 0 ? sectionLength : 0);
  while (input.Ok() && input.Position() < sectionEnd) {
    // Blocks start at even positions: an odd data length is followed by a pad byte.
    if (input.Position() % 2 != 0) {
      input.Skip(1);
      if (input.Position() >= sectionEnd) break;
    }
    char signature[4];
    input.Bytes(signature, 4);
    if (!input.Ok() || std::memcmp(signature, "8BIM", 4) != 0) break;
    const uint16_t id = input.U16();
    SkipResourceName(input);
    const int32_t dataLength = input.I32();
    if (!input.Ok() || dataLength < 1 || dataLength > input.Remaining()) break;
    const std::vector<uint8_t> data = input.Block(dataLength);
    if (!input.Ok()) break;
    HandlePSDResource(state, id, data);
  }
  input.SetPosition(sectionEnd);
}

}  // namespace tw
