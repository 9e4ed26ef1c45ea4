/*
 * Reads a picture, or only its parameters, by opening the file, buffering it and passing it to the
 * TIFF, JPEG or PSD reader chosen by file type code (1, 3 and 24). The parameters road
 * (ParamsFromFile, ParamsFromFileFormat) funnels into ReadParams, which absorbs every exception
 * and leaves file type 0 on failure. The full-load road (LoadFromFileAuto, LoadFromFileFormat,
 * LoadFromFile) dispatches to the per-format loads, which let open errors escape. The per-format
 * loads end in LoadEnding, and a TFinally calls DoFinishWork even when an exception escapes.
 * fAborting and fStatus carry one read's outcome: ResetFailure clears them, Fail sets them,
 * readers share them through the progress record, and NameUnexplainedFailure runs after each
 * reader.
 */
#include "imageio/image_io.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "formats/jpeg/jpeg_reader.h"
#include "formats/psd/psd_reader.h"
#include "formats/tiff/tiff_reader.h"
#include "imageio/buffered_read_stream.h"
#include "imageio/errors.h"
#include "imageio/format_detection.h"
#include "imageio/global_settings.h"
#include "imageio/image_view.h"
#include "imageio/mask.h"
#include "imageio/wide_file_stream.h"

namespace tw {
namespace {

// Most files' parameters lie in their first 64 KiB, which at most two reads bring in: the
// first few KiB, which hold most headers, and the rest only when asked for.
constexpr int kParamsBufferSize = 65536;
constexpr int kParamsFirstFill = 16384;
// Buffer sizes for full loads: 64 KiB for JPEG, 8 KiB for TIFF over the caller's stream.
constexpr int kJpegBufferSize = 65536;
constexpr int kTIFFBufferSize = 8192;

// Runs a step when the scope ends, also when an exception leaves it.
template <typename F>
class TFinally {
 public:
  explicit TFinally(F f) : fStep(std::move(f)) {}
  // The step must not throw: it runs from a destructor, and a throw during unwinding ends the
  // program.
  ~TFinally() { fStep(); }
  TFinally(const TFinally&) = delete;
  TFinally& operator=(const TFinally&) = delete;

 private:
  F fStep;
};

// Copies the mask row by row, one byte per pixel, into the bitmap's alpha channel. A mask of
// another size is ignored and the alpha is left as it was. Rows without a scan line are skipped.
void CopyMaskIntoAlpha(const TImgMask& mask, TImgBitmap& bitmap) {
  if (mask.Width() != bitmap.Width() || mask.Height() != bitmap.Height()) return;
  TImgBitmap& alpha = bitmap.AlphaChannel();
  for (int y = 0; y < mask.Height(); ++y) {
    uint8_t* row = alpha.GetScanLine(y);
    if (row) std::memcpy(row, mask.Row(y), static_cast<size_t>(mask.Width()));
  }
}

// The alpha channel of a one-layer file: the layer's transparency at the layer's position
// (when the layer does not cover the canvas exactly), transparent elsewhere.
void CopyLayerAlpha(TImgLayer& layer, TImgBitmap& bitmap) {
  if (bitmap.IsEmpty()) return;
  TImgBitmap& layerAlpha = layer.Bitmap().AlphaChannel();
  // A canvas-sized layer alpha is copied unshifted even when PosX or PosY is set. Example: a 20 x
  // 20 alpha at PosX 10, PosY 5 gives canvas pixel (15, 8) the layer's pixel (5, 3), since dy = 5
  // picks row 3 and sx = 15 - 10 = 5.
  const bool sameSize =
      layerAlpha.Width() == bitmap.Width() && layerAlpha.Height() == bitmap.Height();
  const int dx = sameSize ? 0 : layer.PosX;
  const int dy = sameSize ? 0 : layer.PosY;
  auto alpha = std::make_unique<TImgBitmap>(locMemory);
  // If the 8-bit gray plane cannot be allocated, the bitmap keeps its current alpha.
  if (!alpha->Allocate(bitmap.Width(), bitmap.Height(), pf8g)) return;
  for (int y = 0; y < bitmap.Height(); ++y) {
    const uint8_t* src = layerAlpha.GetScanLine(y - dy);
    // Canvas rows for which the layer alpha yields no scan line stay as allocated.
    if (!src) continue;
    uint8_t* dst = alpha->GetScanLine(y);
    for (int x = 0; x < bitmap.Width(); ++x) {
      // Computed in 64 bits so a large layer offset cannot overflow the subtraction.
      const int64_t sx = static_cast<int64_t>(x) - dx;
      if (sx >= 0 && sx < layerAlpha.Width()) dst[x] = src[sx];
    }
  }
  bitmap.SetAlphaChannel(std::move(alpha));
}

// The row sink reserves what it allocates from the loader's budget while a load runs. It may
// outlive the loader, so it lets go of the budget when the load ends.
class TSinkBudget {
 public:
  TSinkBudget(TRowSink* sink, TMemoryBudget& budget) : fSink(sink) {
    if (fSink != nullptr) fSink->UseMemoryBudget(&budget);
  }
  ~TSinkBudget() {
    if (fSink != nullptr) fSink->UseMemoryBudget(nullptr);
  }
  TSinkBudget(const TSinkBudget&) = delete;
  TSinkBudget& operator=(const TSinkBudget&) = delete;

 private:
  TRowSink* fSink;  // unowned
};

}  // namespace

// fOwnBitmap is declared before fImgBitmap, so it already exists when its pointer is taken. The
// bitmap then draws memory from the parameters' budget.
TImageIO::TImageIO()
    : fParams(std::make_unique<TIOParamsVals>(this)),
      fOwnBitmap(std::make_unique<TImgBitmap>()),
      fImgBitmap(fOwnBitmap.get()) {
  fImgBitmap->SetMemoryBudget(&fParams->MemoryBudget());
}

TImageIO::TImageIO(TImageView& view)
    : fParams(std::make_unique<TIOParamsVals>(this)),
      fImgBitmap(&view.ImgBitmap()),
      fAttachedView(&view) {
  // Resolutions that the parameters report are passed on to the view.
  fParams->SetOnResolution([&view](int dpiX, int dpiY) { view.SetResolution(dpiX, dpiY); });
  fImgBitmap->SetMemoryBudget(&fParams->MemoryBudget());
}

// TImageView declares fBitmap before fIO, so this destructor runs while the view's bitmap still
// exists.
TImageIO::~TImageIO() {
  // A view's bitmap outlives this object and the budget it holds.
  fImgBitmap->SetMemoryBudget(nullptr);
}

// The record shares fAborting and fStatus with the reader and carries the stop flag. Percent
// reports reach OnProgress with this object as sender, and are dropped when OnProgress is
// unassigned.
TProgressRec TImageIO::ForwardingProgress() {
  TProgressRec progress(fAborting, &fStatus);
  progress.Sender = this;
  progress.StopRequest = fStopRequest;
  progress.fOnProgress = [this](TImageIO*, int percent) {
    if (OnProgress) OnProgress(this, percent);
  };
  return progress;
}

void TImageIO::ResetFailure() {
  fAborting = false;
  fStatus.Clear();
}

void TImageIO::Fail(TFailure reason, std::string_view detail) {
  fAborting = true;
  fStatus.Set(reason, detail);
}

void TImageIO::NameUnexplainedFailure() {
  if (fAborting) fStatus.Set(TFailure::fUnknown, "the reader gave up without a reason");
}

// Reports 100 percent whether the read succeeded or not, then the finish callback.
void TImageIO::DoFinishWork() {
  if (OnProgress) OnProgress(this, 100);
  if (OnFinishWork) OnFinishWork();
}

void TImageIO::Update() {
  if (fAttachedView) fAttachedView->ImageChange();
}

void TImageIO::ParamsFromFile(const std::u16string& fileName) {
  ParamsFromOpenedFile(fileName, [&] { return std::make_unique<TImgWideFileStream>(fileName); });
}

void TImageIO::ParamsFromFile(const std::u16string& fileName, int64_t knownSize) {
  ParamsFromOpenedFile(fileName,
                       [&] { return std::make_unique<TImgWideFileStream>(fileName, knownSize); });
}

void TImageIO::ParamsFromOpenedFile(
    const std::u16string& fileName,
    const std::function<std::unique_ptr<TImgWideFileStream>()>& open) {
  // One opening serves both steps: the head that detection reads is where the reader starts.
  std::unique_ptr<TImgWideFileStream> file;
  // Declared after file, so it is destroyed first; it reads through *file.
  std::unique_ptr<TImgBufferedReadStream> buffered;
  int code = 0;
  fStatus.Clear();
  try {
    // The file stream refuses what is not a regular file, so nothing here can block.
    if (!fileName.empty()) {
      file = open();
      buffered = std::make_unique<TImgBufferedReadStream>(
          *file, ImgGlobalSettings().UseRelativeStreams, kParamsBufferSize, kParamsFirstFill);
      code = DetectFileTypeOf(*buffered, fileName, true);
      // Rewinds so the reader starts at byte 0 and reuses the bytes detection already buffered.
      buffered->Seek(0, TSeekOrigin::soBeginning);
    }
  } catch (const EFOpenError& e) {
    fStatus.Set(TFailure::fFileUnreadable, FileFailureDetail(e.SystemMessage()));
    code = 0;
    buffered.reset();
  } catch (...) {
    fStatus.Set(TFailure::fFileUnreadable, "file: cannot be read");
    code = 0;
    buffered.reset();
  }
  ReadParams(buffered.get(), fileName, code);
}

// Skips detection: the caller's code alone chooses the reader.
void TImageIO::ParamsFromFileFormat(const std::u16string& fileName, int fileType) {
  std::unique_ptr<TImgWideFileStream> file;
  std::unique_ptr<TImgBufferedReadStream> buffered;
  fStatus.Clear();
  try {
    file = std::make_unique<TImgWideFileStream>(fileName);
    buffered = std::make_unique<TImgBufferedReadStream>(
        *file, ImgGlobalSettings().UseRelativeStreams, kParamsBufferSize, kParamsFirstFill);
  } catch (const EFOpenError& e) {
    fStatus.Set(TFailure::fFileUnreadable, FileFailureDetail(e.SystemMessage()));
    buffered.reset();
  } catch (...) {
    fStatus.Set(TFailure::fFileUnreadable, "file: cannot be read");
    buffered.reset();
  }
  ReadParams(buffered.get(), fileName, fileType);
}

void TImageIO::ReadParams(TImgStream* stream, const std::u16string& fileName, int fileType) {
  fParams->SetFileType(fileType);
  fParams->ResetInfo();
  // A file that could not be opened reads as nothing.
  fAborting = stream == nullptr;
  if (fAborting) fStatus.Set(TFailure::fFileUnreadable, "file: cannot be opened");
  if (stream != nullptr) {
    try {
      // Unlike ForwardingProgress, this record gets no stop flag, sender or progress forwarding.
      TProgressRec progress(fAborting, &fStatus);
      switch (fileType) {
        case 1: {
          int imageCount = 0;
          TTIFFReadOptions options;
          // Parameters only, with alpha ignored; the image count is discarded.
          options.ParamsOnly = true;
          options.RelativeOffsets = true;
          options.IgnoreAlpha = true;
          ReadTIFFStream(&ImgBitmap(), *stream, imageCount, fParams.get(), progress, options);
          break;
        }
        case 3: {
          TJpegReadOptions options;
          options.ParamsOnly = true;
          ReadJpegStream(*stream, nullptr, &ImgBitmap(), fParams->IsNativePixelFormat, options,
                         progress, *fParams);
          break;
        }
        case 24:
          ReadPSDStream(*stream, nullptr, *fParams, nullptr, false, progress);
          break;
        default:
          // Formats without a reader here are not read.
          if (fileType == 0)
            Fail(TFailure::fNotAPicture, "not a JPEG, TIFF or PSD file");
          else
            Fail(TFailure::fUnsupported, "no reader here for this file type");
          break;
      }
    } catch (const std::bad_alloc&) {
      fStatus.Set(TFailure::fOutOfMemory, "no memory for the parameters");
      fParams->SetFileType(0);
    } catch (...) {
      fStatus.Set(TFailure::fDamaged, "the parameters could not be read");
      fParams->SetFileType(0);
    }
  }
  NameUnexplainedFailure();
  // Any failed read leaves file type 0, yet the file name is still recorded.
  if (fAborting) fParams->SetFileType(0);
  fParams->SetFileName(fileName);
  DoFinishWork();
}

void TImageIO::LoadFromFileAuto(const std::u16string& fileName) {
  // Content and extension with verifyExtension false. If that finds nothing, -1 falls back to the
  // extension alone.
  const int code = DetectFileType(fileName, false);
  if (code != 0)
    LoadFromFileFormat(fileName, code);
  else
    LoadFromFile(fileName, -1);
}

void TImageIO::LoadFromFileFormat(const std::u16string& fileName, int fileType) {
  const TImgFileFormatInfo* info = FormatInfoByType(fileType);
  // An unregistered code returns at once: no status is recorded and no finish call is made.
  if (!info) return;
  // A non-internal (added) format: parameters are cleared, and the format's own read function, if
  // any, reads the unbuffered file. An open error escapes after the clearing.
  if (!info->InternalFormat) {
    fParams->ResetInfo();
    fParams->SetFileName(u"");
    fParams->SetFileType(0);
    if (!info->ReadFunction) {
      ResetFailure();
      Fail(TFailure::fUnsupported, "no reader here for this file type");
      DoFinishWork();
      return;
    }
    TImgWideFileStream file(fileName);
    // Name and type are set before the read, so the read function sees them.
    fParams->SetFileName(fileName);
    fParams->SetFileType(fileType);
    TProgressRec progress = ForwardingProgress();
    info->ReadFunction(file, ImgBitmap(), *fParams, false, progress);
    // The view gets the file's resolution as read; the DPI defaults of LoadEnding are not applied
    // here.
    if (fAttachedView) fAttachedView->SetResolution(fParams->DpiX(), fParams->DpiY());
    Update();
    DoFinishWork();
    return;
  }
  switch (fileType) {
    case 1:
      LoadFromFileTIFF(fileName);
      break;
    case 3:
      LoadFromFileJpeg(fileName);
      break;
    case 24:
      LoadFromFilePSD(fileName);
      break;
    case 17:
    case 18:
    case 21:
      // Re-resolved by extension. If the extension's registry entry is an internal format with
      // code 1, 3 or 24, that reader runs; any other ends unsupported. The -1 path never calls
      // back here, so there is no loop.
      LoadFromFile(fileName, -1);
      break;
    default:
      // Built-in formats whose readers are not part of this plugin: nothing is read.
      ResetFailure();
      Fail(TFailure::fUnsupported, "no reader here for this file type");
      DoFinishWork();
      break;
  }
}

void TImageIO::LoadFromFile(const std::u16string& fileName, int fileType) {
  if (fileType != -1) {
    LoadFromFileFormat(fileName, fileType);
    return;
  }
  // An empty name or an unregistered extension only reports finish; parameters and status are
  // untouched.
  if (fileName.empty()) {
    DoFinishWork();
    return;
  }
  const TImgFileFormatInfo* info = FormatInfoByExtension(FileExtensionOf(fileName));
  if (!info) {
    DoFinishWork();
    return;
  }
  if (info->InternalFormat) {
    switch (info->FileType) {
      case 1:
        LoadFromFileTIFF(fileName);
        return;
      case 3:
        LoadFromFileJpeg(fileName);
        return;
      case 24:
        LoadFromFilePSD(fileName);
        return;
      default:
        break;
    }
  }
  // An added format, or a built-in one without a reader of its own.
  fParams->ResetInfo();
  fParams->SetFileName(u"");
  fParams->SetFileType(0);
  ResetFailure();
  Fail(TFailure::fUnsupported, "no reader here for this file type");
  DoFinishWork();
}

void TImageIO::LoadEnding(int fileType) {
  const TImgGlobalSettings& settings = ImgGlobalSettings();
  // Any DPI below 2 takes the global default. Example: a file stating 1 dpi ends at 300 with the
  // shipped defaults.
  if (fParams->DpiX() < 2) fParams->SetDpiX(settings.DefaultDPIX);
  if (fParams->DpiY() < 2) fParams->SetDpiY(settings.DefaultDPIY);
  fParams->SetFileType(fileType);
  if (fAttachedView) fAttachedView->SetResolution(fParams->DpiX(), fParams->DpiY());
  // Runs even after a failed read, so an attached view records an image. IsEmpty2 then falls back
  // on the bitmap's size.
  Update();
}

void TImageIO::LoadFromFileJpeg(const std::u16string& fileName) {
  ResetFailure();
  // Stays set if opening the file throws, so the failure is still marked; it is cleared once the
  // stream exists.
  fAborting = true;
  fParams->ResetInfo();
  // Declared first, so it is destroyed last: the finish call comes after the sink has let go of
  // the budget and the file is closed, also on an exception.
  TFinally finish([this] { DoFinishWork(); });
  TImgWideFileStream file(fileName);
  TImgBufferedReadStream buffered(file, true, kJpegBufferSize);
  fAborting = false;
  TProgressRec progress = ForwardingProgress();
  ImgBitmap().RemoveAlphaChannel(false);
  TJpegReadOptions options;
  options.RowSink = fParams->RowSink();
  // The sink draws on the loader's budget only while the reader runs.
  const TSinkBudget sinkBudget(options.RowSink, fParams->MemoryBudget());
  ReadJpegStream(buffered, nullptr, &ImgBitmap(), fParams->IsNativePixelFormat, options, progress,
                 *fParams);
  NameUnexplainedFailure();
  fParams->SetFileName(fileName);
  // The name is set before LoadEnding, which still precedes the finish call.
  LoadEnding(3);
}

void TImageIO::LoadTIFFStream(TImgStream& stream) {
  TFinally finish([this] { DoFinishWork(); });
  // Buffering is set up before ResetFailure, so a throw here leaves the previous failure state.
  TImgBufferedReadStream buffered(stream, ImgGlobalSettings().UseRelativeStreams, kTIFFBufferSize);
  ResetFailure();
  fParams->ResetInfo();
  TProgressRec progress = ForwardingProgress();
  ImgBitmap().RemoveAlphaChannel(false);
  std::unique_ptr<TImgMask> mask;
  int imageCount = 0;
  TTIFFReadOptions options;
  options.ParamsOnly = false;
  options.RelativeOffsets = true;
  options.IgnoreAlpha = false;
  options.RowSink = fParams->RowSink();
  const TSinkBudget sinkBudget(options.RowSink, fParams->MemoryBudget());
  ReadTIFFStream(&ImgBitmap(), buffered, imageCount, fParams.get(), progress, options, &mask);
  NameUnexplainedFailure();
  // The mask becomes alpha only if the reader produced one matching the bitmap's size.
  if (mask) CopyMaskIntoAlpha(*mask, ImgBitmap());
  // A bare stream has no name. LoadFromFileTIFF sets it after this returns, i.e. after the finish
  // call, and not at all if the load throws.
  fParams->SetFileName(u"");
  LoadEnding(1);
}

void TImageIO::LoadFromFileTIFF(const std::u16string& fileName) {
  TImgWideFileStream file(fileName);
  LoadTIFFStream(file);
  fParams->SetFileName(fileName);
}

void TImageIO::LoadPSDStream(TImgStream& stream) {
  TFinally finish([this] { DoFinishWork(); });
  ResetFailure();
  fParams->ResetInfo();
  ImgBitmap().RemoveAlphaChannel(false);
  std::vector<std::unique_ptr<TImgLayer>> layers;
  TProgressRec progress = ForwardingProgress();
  const bool loadLayers = fParams->PSD_LoadLayers();
  // PSD reads the stream directly, without a buffer.
  ReadPSDStream(stream, &ImgBitmap(), *fParams, &layers, loadLayers, progress);
  NameUnexplainedFailure();
  // Only when layers are not kept, exactly one came back and no thumbnail was asked for does that
  // layer's transparency become the picture's alpha.
  if (!loadLayers && layers.size() == 1 && !fParams->GetThumbnail())
    CopyLayerAlpha(*layers.front(), ImgBitmap());
  // The layers are freed before LoadEnding.
  layers.clear();
  fParams->SetFileName(u"");
  LoadEnding(24);
}

void TImageIO::LoadFromFilePSD(const std::u16string& fileName) {
  TImgWideFileStream file(fileName);
  LoadPSDStream(file);
  // Set after the finish call, as in LoadFromFileTIFF.
  fParams->SetFileName(fileName);
}

}  // namespace tw
