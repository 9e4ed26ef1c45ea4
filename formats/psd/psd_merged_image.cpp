/*
 * Decides whether the composite image is wanted and decodes it. The header's size, mode and depth
 * form a TPSDImageShape, and the compression field chooses raw or PackBits rows. Only after
 * checking that the data can fill every placed channel does it position and decode each channel in
 * turn into the one bitmap, which PSDDecodeChannel keeps between calls. Problems are reported
 * through state.progress, as Fail or as Explain.
 */
#include "formats/psd/psd_merged_image.h"

#include <algorithm>
#include <limits>
#include <string>

#include "formats/psd/psd_channel.h"
#include "formats/psd/psd_rows.h"

namespace tw {
namespace {

// Where channel `channel` of the merged data starts: channels follow each other, each with
// height rows.
int64_t ChannelStart(const TPSDRowTable& rows, int64_t dataStart, size_t height, int channel) {
  // For example, channel 2 of a 100-row image starts at row 200: for PackBits that is the sum of
  // the first 200 packed lengths, for raw data 200 times rawRowSize.
  const size_t firstRow = static_cast<size_t>(channel) * height;
  if (rows.compression == psdPackBits)
    return dataStart + static_cast<int64_t>(rows.PackedBytes(0, firstRow));
  return dataStart + static_cast<int64_t>(rows.rawRowSize * firstRow);
}

}  // namespace

bool PSDWantsMergedImage(const TPSDReadState& state) {
  if (!state.bitmap) return false;
  if (state.params.GetThumbnail() && state.thumbnailLoaded) return false;
  // With layer loading on and at least one layer read, the layers stand in for the merged image.
  return !state.loadLayers || !state.layers || state.layers->empty();
}

void DecodePSDMergedImage(TPSDReadState& state) {
  TPSDInput& input = state.input;
  const TPSDHeader& header = state.header;
  input.ClearFailure();
  TPSDRowTable rows;
  rows.compression = input.U16();
  constexpr uint32_t kMaxSide = std::numeric_limits<int>::max();
  if (!input.Ok() || header.width > kMaxSide || header.height > kMaxSide) {
    state.progress.Fail(input.Ok() ? TFailure::fUnsupported : TFailure::fDamaged,
                        input.Ok() ? "PSD: the picture is wider or taller than a bitmap can be"
                                   : "PSD: the file ends before the merged image");
    return;
  }
  TPSDImageShape shape;
  shape.width = static_cast<int>(header.width);
  shape.height = static_cast<int>(header.height);
  shape.depth = header.depth;
  shape.mode = header.mode;
  if (PSDShapeFormat(shape) == pfNull) {
    state.progress.Explain(TFailure::fUnsupported, "PSD: colour mode " + std::to_string(shape.mode) +
                                                       " at depth " + std::to_string(shape.depth) +
                                                       " is not decoded");
    return;
  }
  if (rows.compression != psdRaw && rows.compression != psdPackBits) {
    // ZIP data is not decoded: the result is an empty image, never stale pixels.
    state.progress.Explain(TFailure::fUnsupported, "PSD: merged image compression " +
                                                       std::to_string(rows.compression) +
                                                       " is not decoded");
    state.bitmap->FreeImage(true);
    state.bitmapCleared = true;
    return;
  }

  if (header.width == 0 || header.height == 0) {
    // No pixels, nothing to decode: a damaged header may claim a billion rows of width 0,
    // which raw data of no bytes would "fill".
    state.bitmap->FreeImage(true);
    state.bitmapCleared = true;
    return;
  }

  const size_t height = header.height;
  const int placed = PSDPlacedChannelCount(shape.mode, shape.depth, header.channels);
  const uint64_t rawRowSize = PSDRawRowSize(header.width, header.depth);
  const uint64_t placedRows = static_cast<uint64_t>(placed) * height;
  // The PackBits table holds a count for every channel in the file, including channels that are
  // never placed, so channels × height counts must be read to reach the data.
  if (rows.compression == psdPackBits &&
      !ReadPSDRowLengths(input, static_cast<size_t>(header.channels) * height, rows)) {
    state.progress.Fail(TFailure::fDamaged, "PSD: the RLE row counts run past the file");
    return;
  }
  const int64_t dataStart = input.Position();
  uint64_t available = static_cast<uint64_t>(input.Remaining());
  if (rows.compression == psdPackBits)
    available = std::min(available, rows.PackedBytes(0, placedRows));
  if (!PSDDataCanFill(rows.compression, rawRowSize, placedRows, available)) {
    state.progress.Fail(TFailure::fTooLarge, "PSD: the image data cannot fill the picture");
    return;
  }

  // Rows the file does not supply stay zero: the image starts from fresh storage.
  state.bitmap->FreeImage(true);
  // This is set before the loop because ChannelStart reads it for raw data.
  rows.rawRowSize = static_cast<size_t>(rawRowSize);
  const TPSDColorTable* colorTable = state.colorTable ? &*state.colorTable : nullptr;
  for (int channel = 0; channel < placed; ++channel) {
    input.SetPosition(ChannelStart(rows, dataStart, height, channel));
    // The row counter starts at this channel's first entry in the shared table, the same row
    // ChannelStart used to find the position.
    rows.counter = static_cast<size_t>(channel) * height;
    PSDDecodeChannel(input, *state.bitmap, shape, colorTable, state.transparentIndex, rows,
                     channel);
  }
}

}  // namespace tw
