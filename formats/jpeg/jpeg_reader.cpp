#include "formats/jpeg/jpeg_reader.h"

#include <algorithm>
#include <climits>
#include <new>

#include "formats/jpeg/find_jpeg_start.h"
#include "formats/jpeg/jpeg_color_setup.h"
#include "formats/jpeg/jpeg_data_bound.h"
#include "formats/jpeg/jpeg_decompressor.h"
#include "formats/jpeg/jpeg_failure.h"
#include "formats/jpeg/jpeg_icc_chunks.h"
#include "formats/jpeg/jpeg_markers.h"
#include "formats/jpeg/jpeg_metadata.h"
#include "formats/jpeg/jpeg_row_decoder.h"
#include "formats/jpeg/jpeg_scan_count.h"
#include "formats/jpeg/jpeg_scan_layout.h"
#include "formats/jpeg/jpeg_size_guard.h"
#include "formats/jpeg/jpeg_stream_source.h"
#include "formats/tiff/orientation.h"

namespace tw {
namespace {

// Reads the header through libjpeg and fills params from it; false when the read must end
// (a library error or the abort flag).
bool ReadHeaderIntoParams(TJpegDecompressor& decoder, TJpegStreamSource& source, TImgStream& input,
                          TImgStream* tables, const TJpegReadOptions& options,
                          TProgressRec& progress, TIOParamsVals& params, bool& exifRead) {
  jpeg_decompress_struct& info = decoder.Info();
  if (tables && tables != &input && !options.ParamsOnly) {
    // Abbreviated data: the tables come first, from a stream of their own.
    source.Attach(&info, *tables, progress.Aborting);
    if (!decoder.ReadHeader(false)) {
      FailJpeg(progress, decoder, "JPEG: the tables cannot be read");
      return false;
    }
  }
  source.Attach(&info, input, progress.Aborting);
  if (progress.IsAborting()) {
    progress.Fail(TFailure::fDamaged, "JPEG: the file holds no data");
    return false;
  }
  if (!decoder.SaveMarkers() || !decoder.ReadHeader(true)) {
    FailJpeg(progress, decoder, "JPEG: the header cannot be read");
    return false;
  }

  ApplyJfifDensity(info.density_unit, info.X_density, info.Y_density, params);
  FillJpegMarkerList(info.marker_list, params.JPEG_MarkerList());
  exifRead = options.Metadata && ReadJpegMetadata(params);
  ApplyInteropProfileRule(params);
  if (progress.IsAborting()) return false;
  params.SetImageCount(1);
  params.SetBitsPerSample(8);
  return true;
}

// Chooses the decoder settings and records what the header says about the image.
void ApplyDecoderSettings(jpeg_decompress_struct& info, const TJpegReadOptions& options,
                          TIOParamsVals& params) {
  info.out_color_space = ApplyJpegColorSpace(info.jpeg_color_space, options.NoConversion, params);
  info.dct_method = JpegDctMethod(params.JPEG_DCTMethod());
  params.SetColorMap({});
  params.SetJPEG_Progressive(info.progressive_mode != 0);
  params.SetOriginalWidth(static_cast<int>(info.image_width));
  params.SetOriginalHeight(static_cast<int>(info.image_height));
  const int denominator = JpegScaleDenominator(params, info.image_width, info.image_height);
  info.scale_num = 1;
  info.scale_denom = static_cast<unsigned>(denominator);
  params.SetJPEG_Scale_Used(denominator);
}

// With orientation adjustment asked for, turns a decoded picture upright as its EXIF block
// says; the orientation then reads 1 and the size follows the turned bitmap.
void AdjustOrientation(TImgBitmap& bitmap, TIOParamsVals& params) {
  const int orientation = params.EXIF_Orientation();
  if (orientation < 2 || orientation > 8) return;
  if (!TransformByOrientation(bitmap, orientation)) return;
  params.SetEXIF_Orientation(1);
  params.SetWidth(bitmap.Width());
  params.SetHeight(bitmap.Height());
}

TJpegFrame FrameOf(const jpeg_decompress_struct& info) {
  TJpegFrame frame;
  frame.Width = info.image_width;
  frame.Height = info.image_height;
  frame.Progressive = info.progressive_mode != 0;
  frame.Arithmetic = info.arith_code != 0;
  for (int i = 0; i < info.num_components; ++i) {
    const jpeg_component_info& c = info.comp_info[i];
    frame.Components.push_back({c.component_id, c.h_samp_factor, c.v_samp_factor});
  }
  return frame;
}

// Decodes the rows when the data justifies the picture and its coefficient arrays fit the
// request's memory budget; otherwise refuses it before libjpeg allocates or decodes.
int DecodeWithinBounds(TJpegDecompressor& decoder, const TJpegScanLayout& layout,
                       TImgBitmap* bitmap, bool nativePixelFormat, const TJpegReadOptions& options,
                       int progressiveScans, TProgressRec& progress, TIOParamsVals& params) {
  jpeg_decompress_struct& info = decoder.Info();
  const TJpegFrame frame = FrameOf(info);
  if (WeighJpegData(frame, layout) != TJpegDataVerdict::kJustified) {
    progress.Fail(TFailure::fTooLarge, "JPEG: the scan data cannot justify the picture");
    return 0;
  }
  TMemoryBudget& budget = params.MemoryBudget();
  const uint64_t coefficientBytes = JpegCoefficientBytes(frame, layout);
  TBudgetReservation coefficients;
  if (!coefficients.Take(&budget, coefficientBytes)) {
    progress.Fail(TFailure::fOutOfMemory,
                  "JPEG: the coefficient arrays do not fit the decode's memory budget");
    return 0;
  }
  // The arrays are reserved above from the frame's own block counts, which refuses a huge
  // frame before libjpeg runs. libjpeg's own ceiling (everything it holds, arrays included)
  // is what the budget had, so whatever the estimate missed fails inside the library, through
  // the error manager, instead of being allocated.
  info.mem->max_memory_to_use = static_cast<long>(
      std::min<uint64_t>(coefficientBytes + budget.Left(), static_cast<uint64_t>(LONG_MAX)));
  return DecodeJpegRows(decoder, bitmap, nativePixelFormat, options, progressiveScans, progress,
                        params);
}

// The common ending: finishes a complete decode, keeps the warnings.
void EndRead(TJpegDecompressor& decoder, const TJpegReadOptions& options, TProgressRec& progress,
             TIOParamsVals& params) {
  if (!progress.IsAborting() && !options.ParamsOnly) {
    // Ending before the last row (a row limit) makes libjpeg report too few scanlines;
    // that must not turn a wanted early stop into a failure.
    decoder.DetachAbortFlag();
    if (!decoder.FinishDecompress()) FailJpeg(progress, decoder, "JPEG: the decode cannot finish");
  }
  if (decoder.WarningCount() > 0) {
    params.SetJPEG_WarningTot(decoder.WarningCount());
    params.SetJPEG_WarningCode(decoder.LastWarningCode());
  }
}

int ReadJpegStreamUnguarded(TImgStream& input, TImgStream* tables, TImgBitmap* bitmap,
                            bool nativePixelFormat, const TJpegReadOptions& options,
                            TProgressRec& progress, TIOParamsVals& params) {
  params.SetJPEG_WarningTot(0);
  params.SetJPEG_WarningCode(0);
  const int64_t start = FindJpegStart(input);
  if (start < 0) {
    progress.Fail(TFailure::fNotAPicture, "JPEG: no start of image marker");
    return 0;
  }
  input.SetPosition(start);
  if (options.EmbeddedProfile) GatherJpegICCProfile(input, params);
  // A decode weighs the scans against the frame before it starts; the walk runs before the
  // decoder reads, since it moves the stream under any bytes the decoder was lent.
  TJpegScanLayout layout;
  if (!options.ParamsOnly) layout = ReadJpegScanLayout(input, kJpegMaxScans);
  // Only rows bound for a sink go out beside the last scan (see DecodeJpegRows).
  const int progressiveScans = options.RowSink == nullptr || options.ParamsOnly ? 0
                               : options.ProgressiveScans >= 0 ? options.ProgressiveScans
                                                               : CountProgressiveScans(input);

  TJpegStreamSource source;
  TJpegDecompressor decoder(progress.Aborting);
  if (!decoder.Create()) {
    progress.Fail(TFailure::fOutOfMemory, "JPEG: no memory for the decoder");
    return 0;
  }
  int rows = 0;
  bool exifRead = false;
  if (!progress.IsAborting() &&
      ReadHeaderIntoParams(decoder, source, input, tables, options, progress, params, exifRead)) {
    jpeg_decompress_struct& info = decoder.Info();
    ApplyDecoderSettings(info, options, params);
    if (options.ParamsOnly) {
      params.SetWidth(static_cast<int>(info.image_width));
      params.SetHeight(static_cast<int>(info.image_height));
    } else if (!JpegSizeIsPlausible(
                   info.image_width, info.image_height,
                   static_cast<uint64_t>(std::max<int64_t>(0, input.Size() - start)))) {
      progress.Fail(TFailure::fTooLarge, "JPEG: the file is too small for the picture's size");
    } else {
      rows = DecodeWithinBounds(decoder, layout, bitmap, nativePixelFormat, options,
                                progressiveScans, progress, params);
    }
  }
  EndRead(decoder, options, progress, params);
  // Turning needs the whole picture, so it follows the decode.
  if (exifRead && params.JPEG_EnableAdjustOrientation() && bitmap && rows > 0 &&
      !progress.IsAborting())
    AdjustOrientation(*bitmap, params);
  return rows;
}

}  // namespace

int ReadJpegStream(TImgStream& input, TImgStream* tables, TImgBitmap* bitmap,
                   bool nativePixelFormat, const TJpegReadOptions& options, TProgressRec& progress,
                   TIOParamsVals& params) {
  try {
    return ReadJpegStreamUnguarded(input, tables, bitmap, nativePixelFormat, options, progress,
                                   params);
  } catch (const std::bad_alloc&) {
    progress.Fail(TFailure::fOutOfMemory, "JPEG: memory ran out");
    return 0;
  } catch (...) {
    // A stream or memory failure outside the decoding loop: report it as a failed read.
    progress.Fail(TFailure::fFileUnreadable, "JPEG: the stream cannot be read");
    return 0;
  }
}

}  // namespace tw
