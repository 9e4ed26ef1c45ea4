/*
 * Reads a PSD stream in the file's section order: header, colour mode data, image resources, layer
 * section, then merged image. Each step reads from where the previous one left the input of the
 * shared TPSDReadState. A bitmap with screen storage is decoded through a memory bitmap, which
 * stands in for it until the end. TryPSDStream only tests the header and puts the stream position
 * back.
 */
#include "formats/psd/psd_reader.h"

#include <array>

#include "formats/psd/psd_header.h"
#include "formats/psd/psd_layer_section.h"
#include "formats/psd/psd_merged_image.h"
#include "formats/psd/psd_read_state.h"
#include "formats/psd/psd_resources.h"

namespace tw {
namespace {

constexpr uint32_t kColorTableSize = 768;
constexpr int kScreenDpi = 96;

bool ReadHeader(TPSDInput& input, TPSDHeader& header, TProgressRec& progress) {
  std::array<uint8_t, kPSDHeaderSize> bytes{};
  if (!input.Bytes(bytes.data(), static_cast<int64_t>(bytes.size()))) {
    progress.Fail(TFailure::fDamaged, "PSD: the file ends inside the header");
    return false;
  }
  if (ParsePSDHeader(bytes, header)) return true;
  // Bytes 4 and 5 hold the big-endian version, read here only to choose the message when
  // ParsePSDHeader refuses the header.
  const int version = (bytes[4] << 8) | bytes[5];
  if (version == 2)
    progress.Fail(TFailure::fUnsupported, "PSD: version 2 (large document) is not read");
  else
    progress.Fail(TFailure::fDamaged, "PSD: the header's version, channels, size, depth or mode "
                                      "is out of range");
  return false;
}

void FillHeaderParams(TIOParamsVals& params, const TPSDHeader& header) {
  params.SetImageCount(1);
  params.SetWidth(static_cast<int>(header.width));
  params.SetOriginalWidth(static_cast<int>(header.width));
  params.SetHeight(static_cast<int>(header.height));
  params.SetOriginalHeight(static_cast<int>(header.height));
  params.SetBitsPerSample(header.depth);
  params.SetSamplesPerPixel(header.channels);
  params.SetDpiX(kScreenDpi);
  params.SetDpiY(kScreenDpi);
}

// The colour mode data: a colour table when it is exactly 768 bytes, otherwise skipped.
void ReadColorModeData(TPSDReadState& state) {
  TPSDInput& input = state.input;
  const uint32_t length = input.U32();
  // A 768-byte block becomes the palette; any other length, 0 included, is skipped, and a short
  // read leaves colorTable unset.
  if (length == kColorTableSize) {
    TPSDColorTable table;
    if (input.Bytes(table.data(), kColorTableSize)) state.colorTable = table;
  } else {
    input.Skip(length);
  }
}

// Everything decoded ends as 24-bit RGB, except 1-bit images and layer masks.
void ConvertToRGB(TPSDReadState& state) {
  if (state.layers) {
    for (auto& layer : *state.layers) {
      TImgBitmap& bitmap = layer->Bitmap();
      if (!layer->IsMask && bitmap.PixelFormat() != pf1g) bitmap.SetPixelFormat(pf24RGB);
    }
  }
  if (state.bitmap && state.bitmap->PixelFormat() != pf1g) state.bitmap->SetPixelFormat(pf24RGB);
}

}  // namespace

void ReadPSDStream(TImgStream& stream, TImgBitmap* bitmap, TIOParamsVals& params,
                   std::vector<std::unique_ptr<TImgLayer>>* layers, bool loadLayers,
                   TProgressRec& progress) {
  TPSDReadState state(stream, params, progress);
  progress.Report(0);
  if (!ReadHeader(state.input, state.header, progress)) return;
  // Screen storage refuses formats such as CMYK: decode into memory and hand the pixels over
  // at the end.
  std::unique_ptr<TImgBitmap> temporary;
  if (bitmap && bitmap->Location() == locTBitmap) {
    temporary = std::make_unique<TImgBitmap>(locMemory);
    state.bitmap = temporary.get();
  } else {
    state.bitmap = bitmap;
  }
  state.layers = layers;
  state.loadLayers = loadLayers;

  FillHeaderParams(params, state.header);
  ReadColorModeData(state);
  state.transparentIndex = -1;
  ReadPSDResources(state);
  ReadPSDLayerSection(state);
  // The merged image follows the layer section, so it is decoded only after ReadPSDLayerSection
  // has left the input at that section's end and filled state.layers.
  if (PSDWantsMergedImage(state)) DecodePSDMergedImage(state);
  if (!params.IsNativePixelFormat) ConvertToRGB(state);
  // The temporary is handed over when it holds pixels or was emptied on purpose; after an
  // undecoded mode and depth pair it is empty and uncleared, so the caller's bitmap stays as it
  // was.
  if (temporary && (!temporary->IsEmpty() || state.bitmapCleared)) bitmap->TakeOver(*temporary);
}

bool TryPSDStream(TImgStream& stream) {
  const int64_t position = stream.Position();
  std::array<uint8_t, kPSDHeaderSize> bytes{};
  TPSDHeader header;
  const bool accepted = stream.ReadExact(bytes.data(), static_cast<int64_t>(bytes.size())) &&
                        ParsePSDHeader(bytes, header);
  // The position is restored whether or not the header passes, so probing leaves the stream where
  // it found it.
  stream.SetPosition(position);
  return accepted;
}

}  // namespace tw
