/*
 * Assembles PSD byte streams for tests. TBigEndianWriter appends values most significant byte
 * first and returns itself, so calls chain. The channel helpers and TPSDBuilder are both built on
 * it. TPSDBuilder's setters only store values, and Build serialises them in file order: header,
 * colour mode data, resources, layer section, merged image. The override setters (RawResources,
 * LayerSectionBytes, MergedBytes, LayerCount, a channel's recordedLength) replace what would be
 * computed, which is how damaged files are made.
 */
#include "psd/psd_builder.h"

#include <algorithm>

namespace tw::test {

// Only the low 8 bits of v are kept, and U16 and U32 depend on that: U16(0x1234) calls U8(0x12),
// then U8(0x1234), which stores 0x34.
TBigEndianWriter& TBigEndianWriter::U8(uint32_t v) {
  bytes.push_back(static_cast<uint8_t>(v));
  return *this;
}
TBigEndianWriter& TBigEndianWriter::U16(uint32_t v) {
  return U8(v >> 8).U8(v);
}
TBigEndianWriter& TBigEndianWriter::U32(uint32_t v) {
  return U16(v >> 16).U16(v);
}
TBigEndianWriter& TBigEndianWriter::Raw(const TBytes& data) {
  bytes.insert(bytes.end(), data.begin(), data.end());
  return *this;
}
TBigEndianWriter& TBigEndianWriter::Text(const std::string& text) {
  bytes.insert(bytes.end(), text.begin(), text.end());
  return *this;
}

// Header n from 0 to 127 means n + 1 literal bytes, and 257 minus the length means a run. For
// example, {7, 7, 7, 7, 1, 2} gives FD 07, then 01 01 02.
TBytes PackBitsRow(const TBytes& row) {
  TBytes out;
  size_t i = 0;
  while (i < row.size()) {
    size_t run = 1;
    while (i + run < row.size() && run < 128 && row[i + run] == row[i]) ++run;
    // Runs are capped at 128, so a run header is never below 0x81. Runs of one or two bytes fall
    // through to the literal path.
    if (run >= 3) {
      out.push_back(static_cast<uint8_t>(257 - run));
      out.push_back(row[i]);
      i += run;
      continue;
    }
    // The literal stops where three equal bytes begin, so the next pass codes them as a run. The
    // run check above found fewer than three equal bytes at i, so position i never stops the
    // literal: literal is at least 1 and its header cannot wrap.
    size_t literal = 0;
    while (i + literal < row.size() && literal < 128) {
      const size_t at = i + literal;
      if (at + 2 < row.size() && row[at] == row[at + 1] && row[at] == row[at + 2]) break;
      ++literal;
    }
    out.push_back(static_cast<uint8_t>(literal - 1));
    out.insert(out.end(), row.begin() + static_cast<long>(i),
               row.begin() + static_cast<long>(i + literal));
    i += literal;
  }
  return out;
}

TBytes RawChannel(const TBytes& rows) {
  TBigEndianWriter w;
  return w.U16(0).Raw(rows).bytes;
}

// Example: {255, 255, 0, 9} with rowBytes 2 gives 00 01 (compression), then 00 03 00 03 (row
// sizes), then 01 FF FF 01 00 09.
TBytes PackBitsChannel(const TBytes& rows, int rowBytes) {
  TBigEndianWriter table;
  TBytes packed;
  for (size_t at = 0; at < rows.size(); at += static_cast<size_t>(rowBytes)) {
    const TBytes row(rows.begin() + static_cast<long>(at),
                     rows.begin() + static_cast<long>(at + static_cast<size_t>(rowBytes)));
    const TBytes p = PackBitsRow(row);
    table.U16(static_cast<uint32_t>(p.size()));
    packed.insert(packed.end(), p.begin(), p.end());
  }
  TBigEndianWriter w;
  return w.U16(1).Raw(table.bytes).Raw(packed).bytes;
}

// Values are stored unchecked, so out-of-range headers can be written.
TPSDBuilder::TPSDBuilder(int channels, uint32_t height, uint32_t width, int depth, int mode)
    : fChannels(channels), fHeight(height), fWidth(width), fDepth(depth), fMode(mode) {}

TPSDBuilder& TPSDBuilder::Version(uint16_t version) {
  fVersion = version;
  return *this;
}

TPSDBuilder& TPSDBuilder::ColorModeData(TBytes data) {
  fColorModeData = std::move(data);
  return *this;
}

// The table is planar: 256 reds, then 256 greens, then 256 blues. For example, colors[5] = (200,
// 100, 50) sets bytes 5, 261 and 517. Entries past 256 are ignored and missing ones stay zero.
TPSDBuilder& TPSDBuilder::ColorTable(const std::vector<std::array<uint8_t, 3>>& colors) {
  TBytes table(768, 0);
  for (size_t i = 0; i < colors.size() && i < 256; ++i)
    for (size_t c = 0; c < 3; ++c) table[c * 256 + i] = colors[i][c];
  return ColorModeData(std::move(table));
}

// The name's length byte and characters are padded to an even total, so an empty name takes two
// bytes. The size field holds the unpadded data length, and one-byte data gets one pad byte.
TPSDBuilder& TPSDBuilder::Resource(uint16_t id, TBytes data, const std::string& name) {
  TBigEndianWriter w;
  w.Text("8BIM").U16(id).U8(static_cast<uint32_t>(name.size())).Text(name);
  if ((1 + name.size()) % 2 != 0) w.U8(0);
  w.U32(static_cast<uint32_t>(data.size())).Raw(data);
  if (data.size() % 2 != 0) w.U8(0);
  fResources.insert(fResources.end(), w.bytes.begin(), w.bytes.end());
  return *this;
}

TPSDBuilder& TPSDBuilder::RawResources(TBytes section) {
  fRawResources = std::move(section);
  return *this;
}

TPSDBuilder& TPSDBuilder::Layer(TPSDLayerDesc layer) {
  fLayers.push_back(std::move(layer));
  return *this;
}

TPSDBuilder& TPSDBuilder::LayerCount(int16_t count) {
  fLayerCount = count;
  return *this;
}

TPSDBuilder& TPSDBuilder::LayerSectionBytes(TBytes section) {
  fLayerSectionBytes = std::move(section);
  return *this;
}

// With compression 1, the sizes of all rows of all planes come before any packed data. A plane's
// trailing partial row is dropped. Any compression other than 1 writes the planes unchanged after
// its field.
TPSDBuilder& TPSDBuilder::Merged(std::vector<TBytes> planes, int compression) {
  TBigEndianWriter w;
  w.U16(static_cast<uint32_t>(compression));
  const auto rowBytes = static_cast<size_t>(RowBytes());
  if (compression == 1) {
    TBytes packed;
    for (const TBytes& plane : planes) {
      for (size_t at = 0; at + rowBytes <= plane.size() && rowBytes > 0; at += rowBytes) {
        const TBytes row(plane.begin() + static_cast<long>(at),
                         plane.begin() + static_cast<long>(at + rowBytes));
        const TBytes p = PackBitsRow(row);
        w.U16(static_cast<uint32_t>(p.size()));
        packed.insert(packed.end(), p.begin(), p.end());
      }
    }
    w.Raw(packed);
  } else {
    for (const TBytes& plane : planes) w.Raw(plane);
  }
  fMerged = std::move(w.bytes);
  return *this;
}

TPSDBuilder& TPSDBuilder::MergedBytes(TBytes data) {
  fMerged = std::move(data);
  return *this;
}

// An empty result makes Build write a zero section length.
TBytes TPSDBuilder::LayerSection() const {
  if (fLayerSectionBytes) return *fLayerSectionBytes;
  if (fLayers.empty() && !fLayerCount) return {};
  TBigEndianWriter info;
  // A negative override keeps its two's-complement bits, so -1 is written as FF FF.
  info.U16(static_cast<uint16_t>(fLayerCount.value_or(static_cast<int16_t>(fLayers.size()))));
  for (const TPSDLayerDesc& layer : fLayers) {
    info.U32(static_cast<uint32_t>(layer.top)).U32(static_cast<uint32_t>(layer.left));
    info.U32(static_cast<uint32_t>(layer.bottom)).U32(static_cast<uint32_t>(layer.right));
    info.U16(static_cast<uint32_t>(layer.channels.size()));
    for (const TPSDLayerChannelDesc& channel : layer.channels) {
      info.U16(static_cast<uint16_t>(channel.id));
      // recordedLength lets the record disagree with the data actually appended below.
      info.U32(channel.recordedLength.value_or(static_cast<uint32_t>(channel.data.size())));
    }
    info.Text("8BIM").Text(layer.blendMode).U8(layer.opacity).U8(layer.clipping);
    info.U8(layer.flags).U8(0);
    TBigEndianWriter extra;
    extra.U32(static_cast<uint32_t>(layer.maskBlock.size())).Raw(layer.maskBlock);
    extra.U32(static_cast<uint32_t>(layer.blendingRanges.size())).Raw(layer.blendingRanges);
    // The name "layer" takes 1 + 5 = 6 bytes, so two zero bytes follow it.
    extra.U8(static_cast<uint32_t>(layer.name.size())).Text(layer.name);
    // The name field (length byte and characters) fills whole 4-byte units.
    for (size_t field = 1 + layer.name.size(); field % 4 != 0; ++field) extra.U8(0);
    for (const auto& [key, data] : layer.additional)
      extra.Text("8BIM").Text(key).U32(static_cast<uint32_t>(data.size())).Raw(data);
    info.U32(static_cast<uint32_t>(extra.bytes.size())).Raw(extra.bytes);
  }
  // All channel data follows all records, in layer order and then record order.
  for (const TPSDLayerDesc& layer : fLayers)
    for (const TPSDLayerChannelDesc& channel : layer.channels) info.Raw(channel.data);
  // The pad is added before the length is written, so the info length counts it.
  if (info.bytes.size() % 2 != 0) info.U8(0);
  TBigEndianWriter section;
  section.U32(static_cast<uint32_t>(info.bytes.size())).Raw(info.bytes);
  section.U32(0);  // global layer mask information
  return section.bytes;
}

// After the version come six reserved zero bytes. The merged data has no length prefix and runs to
// the end of the file.
TBytes TPSDBuilder::Build() const {
  TBigEndianWriter w;
  w.Text("8BPS").U16(fVersion).U32(0).U16(0);
  w.U16(static_cast<uint32_t>(fChannels)).U32(fHeight).U32(fWidth);
  w.U16(static_cast<uint32_t>(fDepth)).U16(static_cast<uint32_t>(fMode));
  w.U32(static_cast<uint32_t>(fColorModeData.size())).Raw(fColorModeData);
  const TBytes& resources = fRawResources ? *fRawResources : fResources;
  w.U32(static_cast<uint32_t>(resources.size())).Raw(resources);
  const TBytes layers = LayerSection();
  w.U32(static_cast<uint32_t>(layers.size())).Raw(layers);
  w.Raw(fMerged);
  return w.bytes;
}

}  // namespace tw::test
