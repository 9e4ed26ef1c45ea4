#include "formats/tiff/tiff_reader.h"

#include <array>
#include <cstring>

#include "formats/tiff/tiff_decode.h"
#include "formats/tiff/tiff_tag_ids.h"
#include "formats/tiff/tiff_tags.h"
#include "icc/img_icc.h"
#include "imageio/byte_reader.h"

namespace tw {

namespace {

using namespace tifftag;

struct THeader {
  bool Valid = false;
  bool LittleEndian = true;
  uint32_t FirstOffset = 0;
};

THeader ReadHeader(TImgStream& stream, const uint8_t* given) {
  std::array<uint8_t, 8> bytes{};
  if (given)
    std::memcpy(bytes.data(), given, bytes.size());
  else
    stream.Read(bytes.data(), static_cast<int64_t>(bytes.size()));
  THeader header;
  const bool ii = bytes[0] == 'I' && bytes[1] == 'I';
  const bool mm = bytes[0] == 'M' && bytes[1] == 'M';
  if (!ii && !mm) return header;
  header.Valid = true;
  header.LittleEndian = ii;
  TByteReader reader(bytes.data(), bytes.size());
  reader.Skip(4);
  header.FirstOffset = reader.U32(ii);
  return header;
}

// Loads the first directory at the offset held by tag of from (none when the tag is 0 or
// absent).
void LoadSubDirectory(const TIFFDirectory& from, uint16_t tag, TIFFDirectory& to) {
  const auto offset = static_cast<uint32_t>(GetInteger(from, tag, 0));
  if (offset == 0) return;
  int count = 0;
  ReadDirectory(0, offset, to, count);
}

// Frees the colour transform of the input profile on every way out of the reader.
class TTransformRelease {
 public:
  explicit TTransformRelease(TIOParamsVals* params) : fParams(params) {}
  ~TTransformRelease() {
    if (fParams && fParams->HasInputICCProfileObject() &&
        fParams->InputICCProfile().IsTransforming())
      fParams->InputICCProfile().FreeTransform();
  }
  TTransformRelease(const TTransformRelease&) = delete;
  TTransformRelease& operator=(const TTransformRelease&) = delete;

 private:
  TIOParamsVals* fParams;  // unowned
};

// The checks of the decode step made in every mode. False (and aborted) when the image
// cannot be decoded; chooses the LZW decoder.
bool CheckDecodable(const TIOParamsVals& params, const TTIFFReadOptions& options, TTIFFVars& vars,
                    TProgressRec& progress) {
  if ((params.Width() == 0 || params.Height() == 0) && !options.IsThumbnail) {
    progress.Fail(TFailure::fDamaged, "TIFF: the picture has no width or height");
    return false;
  }
  if (vars.Compression == 5) {
    vars.LZWDecompFunc =
        params.TIFF_LZWDecompFunc() ? params.TIFF_LZWDecompFunc() : DefTIFF_LZWDECOMPFUNC;
    if (!vars.LZWDecompFunc) {
      progress.Fail(TFailure::fUnsupported, "TIFF: no LZW decoder is installed");
      return false;
    }
  }
  return true;
}

}  // namespace

void ReadTIFFStream(TImgBitmap* bitmap, TImgStream& stream, int& imageCount, TIOParamsVals* params,
                    TProgressRec& progress, const TTIFFReadOptions& options,
                    std::unique_ptr<TImgMask>* alphaChannel) {
  TTransformRelease release(params);
  const int64_t base = options.RelativeOffsets ? stream.Position() : 0;
  const THeader header = ReadHeader(stream, options.Header);
  if (!header.Valid) {
    progress.Fail(TFailure::fDamaged, "TIFF: the header is not valid");
    return;
  }
  if (header.FirstOffset == 0 && !options.Header) return;

  TTIFFImageDirectories dirs;
  dirs.Image = TIFFDirectory{header.LittleEndian, &stream, {}, base};
  dirs.Exif = dirs.Image.Sibling(0);
  dirs.Gps = dirs.Image.Sibling(0);
  dirs.Interop = dirs.Image.Sibling(0);

  // Without a parameters record no directory is wanted: the walk only counts.
  const int wanted = params ? params->TIFF_ImageIndex() : -1;
  if (!ReadDirectory(wanted, header.FirstOffset, dirs.Image, imageCount) || !params) {
    if (params) progress.Explain(TFailure::fDamaged, "TIFF: the image directory cannot be read");
    return;
  }

  if (params->TIFF_SubIndex() >= 0) {
    const auto subOffset = static_cast<uint32_t>(
        GetIntegerIndexed(dirs.Image, kSubIFDs, static_cast<uint32_t>(params->TIFF_SubIndex()), 0));
    if (subOffset != 0) {
      TIFFDirectory sub = dirs.Image.Sibling(base);
      int subCount = 0;
      ReadDirectory(0, subOffset, sub, subCount);
      dirs.Image = std::move(sub);
    }
  }

  // EXIF blocks count their offsets from the block's header; TIFF files from the start.
  if (GetInteger(dirs.Image, kExifIFD, 0) != 0) {
    dirs.Exif.Base = options.IsExifBlock ? base : 0;
    LoadSubDirectory(dirs.Image, kExifIFD, dirs.Exif);
    params->SetEXIF_HasEXIFData(true);
  } else if (options.IsExifBlock) {
    dirs.Exif = dirs.Image;  // EXIF tags sought in the image directory itself
  }
  LoadSubDirectory(dirs.Image, kGPSInfo, dirs.Gps);
  LoadSubDirectory(dirs.Exif, kInteroperabilityIFD, dirs.Interop);

  TTIFFVars vars;
  vars.RefParams = params;
  vars.IgnoreAlpha = options.IgnoreAlpha;
  vars.RowSink = options.IsThumbnail ? nullptr : options.RowSink;
  if (!ReadTIFFVars(dirs.Image, params->TIFF_GetTile(), vars, progress)) return;
  WriteTIFFParams(dirs, vars, imageCount, *params);

  if (!CheckDecodable(*params, options, vars, progress)) return;
  if (options.ParamsOnly || !bitmap) return;
  DecodeTIFFImage(dirs.Image, vars, *bitmap, *params, progress, options.IsThumbnail, alphaChannel);
}

}  // namespace tw
