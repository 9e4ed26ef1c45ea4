#include "formats/jpeg/jpeg_row_decoder.h"

#include <cstddef>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "colourspace/convert_color.h"
#include "formats/jpeg/jpeg_failure.h"
#include "imageio/global_settings.h"
#include "imageio/row_pipe.h"

namespace tw {
namespace {

// How one decoded scanline reaches the bitmap row.
enum class TRowMode {
  kDirect,     // libjpeg writes the row in the bitmap's own layout
  kGrayToBGR,  // gray samples spread to b = g = r
  kCMYKToBGR,  // CMYK samples through the row converter
  kSkip,       // an unknown colour space: nothing is read, the row counts as done
};

TImgPixelFormat BitmapFormatFor(J_COLOR_SPACE out, bool nativePixelFormat) {
  if (!nativePixelFormat) return pf24RGB;
  switch (out) {
    case JCS_GRAYSCALE:
      return pf8g;
    case JCS_CMYK:
      return pfCMYK;
    case JCS_UNKNOWN:
      return pfNull;
    default:
      return pf24RGB;
  }
}

TRowMode RowModeFor(J_COLOR_SPACE out, TImgPixelFormat format) {
  switch (out) {
    case JCS_GRAYSCALE:
      return format == pf8g ? TRowMode::kDirect : TRowMode::kGrayToBGR;
    case JCS_CMYK:
      return format == pf24RGB ? TRowMode::kCMYKToBGR : TRowMode::kDirect;
    case JCS_UNKNOWN:
      return TRowMode::kSkip;
    default:
      return TRowMode::kDirect;
  }
}

void SpreadGray(const uint8_t* gray, uint8_t* bgr, int width) {
  for (int x = 0; x < width; ++x, bgr += 3) bgr[0] = bgr[1] = bgr[2] = gray[x];
}

void InvertSamples(std::span<uint8_t> samples) {
  for (uint8_t& sample : samples) sample = static_cast<uint8_t>(255 - sample);
}

// Reads one scanline into row according to mode; false when decoding must stop.
bool DecodeRow(TJpegDecompressor& decoder, TRowMode mode, uint8_t* row,
               std::vector<uint8_t>& scratch, bool invertCMYK, TProgressRec& progress,
               TIOParamsVals& params) {
  const int width = static_cast<int>(decoder.Info().output_width);
  switch (mode) {
    case TRowMode::kSkip:
      return true;
    case TRowMode::kDirect:
      return decoder.ReadScanline(row);
    case TRowMode::kGrayToBGR:
      if (!decoder.ReadScanline(scratch.data())) return false;
      SpreadGray(scratch.data(), row, width);
      return true;
    case TRowMode::kCMYKToBGR:
      if (!decoder.ReadScanline(scratch.data()) || progress.IsAborting()) return false;
      if (invertCMYK) InvertSamples(scratch);
      // Adobe-style CMYK data stores 255 - ink, the form the converter takes.
      ImgGlobalSettings().ConvertColorFunction(scratch.data(), csCMYK, row, csBGR, width, &params);
      return true;
  }
  return false;
}

// Turns CMYK rows (Adobe-style, 255 - ink, unless inverted first) into BGR rows of the sink.
void ConvertCMYKRows(uint8_t* rows, int count, int width, bool invertCMYK, TRowSink& sink,
                     TIOParamsVals& params) {
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  for (int r = 0; r < count; ++r, rows += rowBytes) {
    if (invertCMYK) InvertSamples({rows, rowBytes});
    ImgGlobalSettings().ConvertColorFunction(rows, csCMYK, sink.NextRow(), csBGR, width, &params);
    sink.CommitRow();
  }
}

// The sink that takes the rows instead of the bitmap: only for a whole 24-bit picture that
// stays as decoded (turning it afterwards needs all of it).
TRowSink* StreamingSink(const TJpegReadOptions& options, const TImgBitmap* bitmap,
                        TImgPixelFormat format, const TIOParamsVals& params) {
  if (options.RowSink == nullptr || bitmap == nullptr || format != pf24RGB ||
      options.RowLimit != -1 || params.JPEG_EnableAdjustOrientation())
    return nullptr;
  return options.RowSink;
}

// Buffered-image mode: reads every scan but the last (the sink's rows, without one every
// scan), then puts the rows out while libjpeg reads the last; libjpeg never lets a row out
// before its part of the scan has been read. Should a further scan follow after all (a file
// whose markers the count read otherwise), the rows put out were not final: the sink drops
// them, and they go out again once every scan is read. False on a libjpeg error.
template <typename TPutOutRows>
bool PutOutRowsBesideLastScan(TJpegDecompressor& decoder, TRowSink* sink, int lastScan,
                              const TPutOutRows& putOutRows) {
  jpeg_decompress_struct& info = decoder.Info();
  constexpr int kEveryScan = std::numeric_limits<int>::max();
  if (!decoder.ConsumeInputUntilScan(sink ? lastScan : kEveryScan)) return false;
  int scan = info.input_scan_number;
  if (!decoder.StartOutput(scan) || !putOutRows() || !decoder.FinishOutput()) return false;
  if (info.input_scan_number == scan && jpeg_input_complete(&info)) return true;
  if (!sink || !decoder.ConsumeInputUntilScan(kEveryScan)) return false;
  sink->Abandon();
  if (!sink->Begin(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                   pf24RGB))
    return false;
  scan = info.input_scan_number;
  return decoder.StartOutput(scan) && putOutRows() && decoder.FinishOutput();
}

}  // namespace

int DecodeJpegRows(TJpegDecompressor& decoder, TImgBitmap* bitmap, bool nativePixelFormat,
                   const TJpegReadOptions& options, int progressiveScans, TProgressRec& progress,
                   TIOParamsVals& params) {
  jpeg_decompress_struct& info = decoder.Info();
  const TImgPixelFormat format = BitmapFormatFor(info.out_color_space, nativePixelFormat);
  const TRowMode mode = RowModeFor(info.out_color_space, format);
  TRowSink* sink = StreamingSink(options, bitmap, format, params);
  // A progressive picture bound for the sink is read in buffered-image mode, so that its rows
  // go out while libjpeg reads the last scan instead of after it: the last scan is often a
  // third of the reading, and the counting then runs beside it. The rows are the same.
  const bool overlap = sink != nullptr && progressiveScans > 1 &&
                       (mode == TRowMode::kDirect || mode == TRowMode::kGrayToBGR);
  if (overlap) info.buffered_image = TRUE;
  if (!decoder.StartDecompress()) {
    FailJpeg(progress, decoder, "JPEG: the decode cannot start");
    return 0;
  }
  if (progress.IsAborting()) return 0;
  params.SetWidth(static_cast<int>(info.output_width));
  params.SetHeight(static_cast<int>(info.output_height));

  int rowsDone = 0;
  int rowLimit = options.RowLimit;
  try {
    std::vector<uint8_t> scratch(static_cast<size_t>(info.output_width) * 4);
    const int width = static_cast<int>(info.output_width);
    const int height = static_cast<int>(info.output_height);
    if (sink && !sink->Begin(width, height, format)) sink = nullptr;
    bool allocated = sink != nullptr;
    // libjpeg writes rows in place, so the storage must have exactly the asked layout.
    if (bitmap && !sink && format != pfNull)
      allocated = bitmap->Allocate(width, height, format) && bitmap->PixelFormat() == format;
    if (rowLimit == -1) rowLimit = allocated ? height : 0;

    // CMYK rows bound for a sink are converted on a worker while the next ones decode: the
    // colour transform costs several times the decoding.
    std::unique_ptr<TRowPipe> converter;
    if (sink && mode == TRowMode::kCMYKToBGR)
      converter = std::make_unique<TRowPipe>(
          static_cast<size_t>(width) * 4, height, true,
          [&](uint8_t* rows, int count, int64_t) {
            ConvertCMYKRows(rows, count, width, options.InvertCMYK, *sink, params);
          },
          &params.MemoryBudget());
    if (converter && !converter->HasStorage()) {
      progress.Fail(TFailure::fOutOfMemory,
                    "JPEG: the decode's memory budget has no room for the converted rows");
      return 0;
    }

    const auto putOutRows = [&] {
      rowsDone = 0;
      progress.per1 = 100.0 / info.output_height;
      progress.val = 0;
      int lastPercent = -1;
      while (info.output_scanline < info.output_height && rowsDone < rowLimit) {
        uint8_t* row = converter   ? converter->NextRow()
                       : sink      ? sink->NextRow()
                       : allocated ? bitmap->GetScanLine(rowsDone)
                                   : nullptr;
        if (!row) break;
        const bool decoded = converter ? decoder.ReadScanline(row) && !progress.IsAborting()
                                       : DecodeRow(decoder, mode, row, scratch, options.InvertCMYK,
                                                   progress, params);
        if (!decoded) {
          FailJpeg(progress, decoder,
                   "JPEG: row " + std::to_string(rowsDone) + " cannot be decoded");
          break;
        }
        if (converter)
          converter->CommitRow();
        else if (sink)
          sink->CommitRow();
        ++rowsDone;
        ++progress.val;
        if (progress.fOnProgress) {
          const int percent = static_cast<int>(static_cast<double>(progress.val) * progress.per1);
          if (percent != lastPercent) {
            lastPercent = percent;
            progress.Report(percent);
          }
        }
        if (progress.IsAborting()) break;
      }
      return !progress.IsAborting();
    };

    if (!info.buffered_image) {
      putOutRows();
    } else if (!PutOutRowsBesideLastScan(decoder, sink, progressiveScans, putOutRows)) {
      // libjpeg failed where reading every scan first would have failed before any row.
      FailJpeg(progress, decoder, "JPEG: the scans cannot be read");
      if (sink) {
        sink->Abandon();
        rowsDone = 0;
      }
    }
    if (converter && !converter->Finish())
      progress.Fail(TFailure::fOutOfMemory, "JPEG: the row converter failed");
  } catch (...) {
    // Memory, the row converter or the progress event failed: what was written stays.
    progress.Fail(TFailure::fOutOfMemory, "JPEG: memory ran out during the decode");
  }
  if (rowsDone < rowLimit)
    FailJpeg(progress, decoder,
             "JPEG: " + std::to_string(rowsDone) + " of " + std::to_string(rowLimit) +
                 " rows were decoded");
  return rowsDone;
}

}  // namespace tw
