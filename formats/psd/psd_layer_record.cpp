/*
 * Parses PSD layer records. ReadPSDLayerRecord reads the fixed fields from the input, reads the
 * channel table and the extra data each as one bounded Block, and hands the extra data to
 * ParsePSDLayerExtraData, which walks it with a TByteReader. MakePSDLayer then turns a finished
 * record into a TImgLayer. Because the input has already moved past the extra data, a damaged
 * length inside it can only cut that inner parse short, never shift the stream.
 */
#include "formats/psd/psd_layer_record.h"

#include <cstring>

#include "imageio/byte_reader.h"

namespace tw {
namespace {

constexpr size_t kChannelEntrySize = 6;
constexpr size_t kMaskRectangleSize = 18;
constexpr size_t kAdditionalInfoHeaderSize = 12;

std::array<char, 4> Tag(std::span<const uint8_t> bytes) {
  std::array<char, 4> tag{};
  // A span of any other size, as from a Take that ran out, yields an all-zero tag.
  if (bytes.size() == 4) std::memcpy(tag.data(), bytes.data(), 4);
  return tag;
}

void ParseMask(std::span<const uint8_t> block, TPSDLayerMask& mask) {
  // A block shorter than the rectangle and its two bytes holds no usable mask.
  if (block.size() < kMaskRectangleSize) return;
  TByteReader reader(block);
  mask.top = reader.I32BE();
  mask.left = reader.I32BE();
  mask.bottom = reader.I32BE();
  mask.right = reader.I32BE();
  mask.defaultColor = reader.U8();
  mask.flags = reader.U8();
}

}  // namespace

void ParsePSDLayerExtraData(std::span<const uint8_t> extra, TPSDLayerRecord& record) {
  TByteReader reader(extra);
  // The mask block and the blending ranges each have a 32-bit length followed by that many bytes,
  // and the name has a one-byte length.
  ParseMask(reader.Take(reader.U32BE()), record.mask);
  reader.Take(reader.U32BE());  // blending ranges
  const std::span<const uint8_t> name = reader.Take(reader.U8());
  if (!reader.Ok()) return;
  record.name.assign(name.begin(), name.end());
  // The name is padded so that what follows it fills whole 4-byte units.
  while (reader.Remaining() % 4 != 0) reader.Skip(1);
  // Each additional block is a 12-byte head (signature, key, 32-bit length) followed by its data;
  // the loop keeps the earlier blocks and stops at the first one whose data overruns the extra
  // data.
  while (reader.Remaining() >= kAdditionalInfoHeaderSize) {
    TPSDAdditionalInfo info;
    info.signature = Tag(reader.Take(4));
    info.key = Tag(reader.Take(4));
    info.length = reader.U32BE();
    reader.Take(info.length);
    if (!reader.Ok()) break;
    record.additional.push_back(info);
  }
}

bool ReadPSDLayerRecord(TPSDInput& input, TPSDLayerRecord& record) {
  record.top = input.I32();
  record.left = input.I32();
  record.bottom = input.I32();
  record.right = input.I32();
  const uint16_t channelCount = input.U16();
  if (!input.Ok()) return false;
  // Each entry is 6 bytes (16-bit id, 32-bit length); Block fails the input when the stream holds
  // fewer bytes than the table needs.
  const std::vector<uint8_t> entries =
      input.Block(static_cast<int64_t>(channelCount) * kChannelEntrySize);
  if (!input.Ok()) return false;
  TByteReader channels(entries);
  record.channels.resize(channelCount);
  for (TPSDLayerChannel& channel : record.channels) {
    channel.id = channels.I16BE();
    channel.length = channels.U32BE();
  }
  input.Skip(4);  // blend mode signature
  uint8_t key[4];
  input.Bytes(key, 4);
  std::memcpy(record.blendMode.data(), key, 4);
  record.opacity = input.U8();
  record.clipping = input.U8();
  record.flags = input.U8();
  input.Skip(1);  // filler
  const uint32_t extraLength = input.U32();
  if (!input.Ok()) return false;
  const std::vector<uint8_t> extra = input.Block(extraLength);
  if (!input.Ok()) return false;
  ParsePSDLayerExtraData(extra, record);
  return true;
}

std::unique_ptr<TImgLayer> MakePSDLayer(const TPSDLayerRecord& record) {
  auto layer = std::make_unique<TImgLayer>();
  layer->PosX = record.left;
  layer->PosY = record.top;
  layer->Opacity = record.opacity / 255.0;
  layer->Name = record.name;
  layer->Visible = (record.flags & 2) == 0;
  layer->Cropped = record.clipping == 0;
  return layer;
}

}  // namespace tw
