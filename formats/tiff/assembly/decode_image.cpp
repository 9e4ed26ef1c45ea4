// The pixel stage of the TIFF reader: alpha mask, bitmap, then strips, tiles or JPEG data.
#include <memory>
#include <string>

#include "formats/tiff/assembly/data_justification.h"
#include "formats/tiff/assembly/strip_reader.h"
#include "formats/tiff/assembly/tiff_layout.h"
#include "formats/tiff/jpeg/old_jpeg.h"
#include "formats/tiff/orientation.h"
#include "formats/tiff/tiff_decode.h"

namespace tw {

namespace {

constexpr int kThumbnailLimit = 400;

bool CarriesAlpha(const TTIFFVars& vars) {
  const int s = vars.SamplesPerPixel;
  const int extras = vars.ExtraSamplesCount;
  return (s == 4 && vars.ExtraSamples == 2) || (s >= 4 && extras >= 1) ||
         (s == 2 && vars.BitsPerSample == 8) ||
         (s >= 2 && extras >= 1 && vars.ExtraSamplesVal[0] == 1) ||
         (s == 4 && vars.PhotometricInterpretation == 2);
}

// Creates the caller's mask when the image carries alpha samples. The mask is allocated
// later, once the bitmap of the same size exists. Without a mask, alpha is ignored.
void ChooseAlphaMask(TTIFFVars& vars, std::unique_ptr<TImgMask>* alphaChannel) {
  vars.AlphaChannel = nullptr;
  if (vars.IgnoreAlpha || alphaChannel == nullptr) {
    vars.IgnoreAlpha = true;
    return;
  }
  if (!*alphaChannel && CarriesAlpha(vars)) *alphaChannel = std::make_unique<TImgMask>();
  if (*alphaChannel)
    vars.AlphaChannel = alphaChannel->get();
  else
    vars.IgnoreAlpha = true;
}

// Sizes the mask to the image, fully opaque; a mask that cannot be had means alpha is ignored.
void AllocateAlphaMask(TTIFFVars& vars) {
  if (vars.AlphaChannel == nullptr) return;
  TMemoryBudget* budget = vars.RefParams ? &vars.RefParams->MemoryBudget() : nullptr;
  if (!vars.AlphaChannel->Allocate(vars.ImageWidth, vars.ImageHeight, budget)) {
    vars.AlphaChannel = nullptr;
    vars.IgnoreAlpha = true;
  }
}

// Whether a decoder exists for the image's compression; without one the picture cannot be
// had, and allocating it would only give a picture of zeros.
bool HasPixelDecoder(const TTIFFVars& vars) {
  switch (vars.Compression) {
    case 1:      // none
    case 2:      // modified Huffman
    case 3:      // fax T.4
    case 4:      // fax T.6
    case 5:      // LZW
    case 6:      // JPEG in the old form
    case 7:      // JPEG
    case 8:      // Deflate
    case 32773:  // PackBits
    case 32946:  // Deflate under its other code
      return true;
    default:
      return TIFFTakesOldJpegPath(vars);
  }
}

// The pixel format the image is decoded in.
TImgPixelFormat DecodedFormat(TTIFFVars& vars, TIOParamsVals& params) {
  // A one-sample bilevel image labelled RGB is read as black-is-zero.
  if (vars.BitsPerSample == 1 && vars.SamplesPerPixel == 1 && vars.PhotometricInterpretation == 2) {
    vars.PhotometricInterpretation = 1;
    params.SetTIFF_PhotometInterpret(ioTIFF_BLACKISZERO);
  }
  return ChooseTIFFPixelFormat(vars, params.IsNativePixelFormat);
}

bool AllocateBitmap(TTIFFVars& vars, TImgBitmap& bitmap, TIOParamsVals& params, bool isThumbnail) {
  const TImgPixelFormat format = DecodedFormat(vars, params);
  if (!bitmap.Allocate(vars.ImageWidth, vars.ImageHeight, format)) return false;
  if (bitmap.PixelFormat() == pf8p) {
    const std::vector<TRGB>& map = params.ColorMap();
    for (size_t i = 0; i < map.size() && i < 256; ++i)
      bitmap.SetPalette(static_cast<int>(i), map[i]);
  }
  if (isThumbnail) bitmap.Fill(0);
  return true;
}

// Gives up a picture that HasPixelDecoder or the data check refused, naming which.
void FailUndecodable(const TTIFFVars& vars, TProgressRec& progress) {
  if (!HasPixelDecoder(vars))
    progress.Fail(TFailure::fUnsupported,
                  "TIFF: compression " + std::to_string(vars.Compression) + " is not read");
  else
    progress.Fail(TFailure::fTooLarge, "TIFF: the strip data cannot justify the picture");
}

void DecodeLayout(const TIFFDirectory& directory, TTIFFVars& vars, TImgBitmap& bitmap,
                  TProgressRec& progress) {
  if (vars.TileWidth <= 0 && vars.TileLength <= 0) {
    if (vars.StripOffsets.empty())
      progress.Fail(TFailure::fDamaged, "TIFF: the image has no strip offsets");
    else
      ReadStrips(directory, vars, bitmap, progress);
    return;
  }
  if (vars.TileOffsets.empty() && !vars.StripOffsets.empty()) {
    // Tiles listed under the strip tags.
    vars.TileOffsets = vars.StripOffsets;
    vars.TileByteCounts = vars.StripByteCounts;
  }
  if (!vars.TileOffsets.empty()) ReadTiles(directory, vars, bitmap, progress);
}

// Hands the rows to the sink when the image is made of chunky strips that stay as decoded and
// the sink takes the picture: the format it took, or pfNull, which leaves the bitmap to be
// filled.
TImgPixelFormat StartsRowSink(TTIFFVars& vars, TIOParamsVals& params, bool isThumbnail) {
  if (vars.RowSink == nullptr || isThumbnail || TIFFTakesOldJpegPath(vars) ||
      !StreamsTIFFStrips(vars) || vars.ImageWidth <= 0 || vars.ImageHeight <= 0 ||
      (params.TIFF_EnableAdjustOrientation() && vars.Orientation != 1))
    return pfNull;
  const TImgPixelFormat format = DecodedFormat(vars, params);
  return vars.RowSink->Begin(vars.ImageWidth, vars.ImageHeight, format) ? format : pfNull;
}

}  // namespace

void DecodeTIFFImage(const TIFFDirectory& directory, TTIFFVars& vars, TImgBitmap& bitmap,
                     TIOParamsVals& params, TProgressRec& progress, bool isThumbnail,
                     std::unique_ptr<TImgMask>* alphaChannel) {
  vars.RefParams = &params;
  if (isThumbnail && (vars.ImageWidth > kThumbnailLimit || vars.ImageHeight > kThumbnailLimit)) {
    ChooseAlphaMask(vars, alphaChannel);
    progress.Fail(TFailure::fTooLarge, "TIFF: the thumbnail is larger than a thumbnail may be");
    return;
  }
  // A picture without a decoder, or one its data cannot produce, is refused before anything
  // is allocated.
  if (!HasPixelDecoder(vars) || !TIFFDataJustifiesPicture(directory, vars)) {
    ChooseAlphaMask(vars, alphaChannel);
    FailUndecodable(vars, progress);
    return;
  }
  if (const TImgPixelFormat streamed = StartsRowSink(vars, params, isThumbnail);
      streamed != pfNull) {
    // The transparency has no place in a row sink.
    vars.AlphaChannel = nullptr;
    vars.IgnoreAlpha = true;
    StreamStrips(directory, vars, *vars.RowSink, streamed, progress);
    return;
  }
  ChooseAlphaMask(vars, alphaChannel);

  if (TIFFTakesOldJpegPath(vars)) {
    AllocateAlphaMask(vars);
    ReadOldJPEG(directory, vars, bitmap, progress);
  } else {
    if (vars.ImageWidth <= 0 || vars.ImageHeight <= 0 ||
        !AllocateBitmap(vars, bitmap, params, isThumbnail)) {
      if (vars.ImageWidth <= 0 || vars.ImageHeight <= 0)
        progress.Fail(TFailure::fDamaged, "TIFF: the picture has no width or height");
      else
        progress.Fail(TFailure::fOutOfMemory, "TIFF: no memory for the picture");
      return;
    }
    AllocateAlphaMask(vars);
    DecodeLayout(directory, vars, bitmap, progress);
  }
  // The mask goes to the caller, who may keep it after this decode's budget is gone.
  if (vars.AlphaChannel != nullptr) vars.AlphaChannel->ReleaseBudget();

  if (params.TIFF_EnableAdjustOrientation() && vars.Orientation != 1) {
    TransformByOrientation(bitmap, vars.Orientation);
    vars.Orientation = 1;
  }
}

}  // namespace tw
