// A small PSD writer for tests: header, colour mode data, image resources (with names and
// odd lengths), a layer section with layer records and channel data, and the merged image
// raw or PackBits-compressed. Every length can be overridden to build damaged files.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tw::test {

using TBytes = std::vector<uint8_t>;

// Big-endian byte appender.
struct TBigEndianWriter {
  TBytes bytes;
  TBigEndianWriter& U8(uint32_t v);
  TBigEndianWriter& U16(uint32_t v);
  TBigEndianWriter& U32(uint32_t v);
  TBigEndianWriter& Raw(const TBytes& data);
  TBigEndianWriter& Text(const std::string& text);
};

// PackBits encoding of one row: runs of three or more equal bytes, literals otherwise.
TBytes PackBitsRow(const TBytes& row);

// One channel of a layer: its identifier and its data, the compression field included.
struct TPSDLayerChannelDesc {
  int16_t id = 0;
  TBytes data;
  std::optional<uint32_t> recordedLength;  // the length written into the record
};

struct TPSDLayerDesc {
  int32_t top = 0;
  int32_t left = 0;
  int32_t bottom = 0;
  int32_t right = 0;
  std::vector<TPSDLayerChannelDesc> channels;
  std::string blendMode = "norm";
  uint8_t opacity = 255;
  uint8_t clipping = 0;
  uint8_t flags = 0;
  TBytes maskBlock;  // the mask data after its length (empty: no mask)
  TBytes blendingRanges;
  std::string name;
  std::vector<std::pair<std::string, TBytes>> additional;  // key and data of "8BIM" blocks
};

// Raw channel data of a layer (compression 0 field, then the rows).
TBytes RawChannel(const TBytes& rows);
// PackBits channel data of a layer: compression 1, the row table, the packed rows.
TBytes PackBitsChannel(const TBytes& rows, int rowBytes);

class TPSDBuilder {
 public:
  TPSDBuilder(int channels, uint32_t height, uint32_t width, int depth, int mode);

  TPSDBuilder& Version(uint16_t version);
  TPSDBuilder& ColorModeData(TBytes data);
  // A 768-byte table: index i gets (r, g, b) = table(i).
  TPSDBuilder& ColorTable(const std::vector<std::array<uint8_t, 3>>& colors);
  TPSDBuilder& Resource(uint16_t id, TBytes data, const std::string& name = "");
  // Resource bytes exactly as given (for damaged blocks).
  TPSDBuilder& RawResources(TBytes section);
  TPSDBuilder& Layer(TPSDLayerDesc layer);
  // Writes the layer count as given (negative counts, or a count that lies).
  TPSDBuilder& LayerCount(int16_t count);
  TPSDBuilder& LayerSectionBytes(TBytes section);  // replaces the whole section after its length
  // Merged image planes: channel after channel, each rowBytes x height bytes.
  TPSDBuilder& Merged(std::vector<TBytes> planes, int compression);
  // Merged image data exactly as given (compression field first).
  TPSDBuilder& MergedBytes(TBytes data);

  TBytes Build() const;

  int RowBytes() const { return static_cast<int>((fWidth * fDepth + 7) / 8); }

 private:
  TBytes LayerSection() const;

  int fChannels;
  uint32_t fHeight;
  uint32_t fWidth;
  int fDepth;
  int fMode;
  uint16_t fVersion = 1;
  TBytes fColorModeData;
  TBytes fResources;
  std::optional<TBytes> fRawResources;
  std::vector<TPSDLayerDesc> fLayers;
  std::optional<int16_t> fLayerCount;
  std::optional<TBytes> fLayerSectionBytes;
  TBytes fMerged;
};

}  // namespace tw::test
