#include "plugin/image_probe.h"

#include <new>
#include <optional>

#include "colour/dominant_color_sink.h"
#include "colour/image_proc.h"
#include "icc/img_icc.h"
#include "imageio/errors.h"
#include "imageio/image_io.h"
#include "imageio/image_view.h"
#include "platform/file_stamp.h"
#include "platform/utf.h"

namespace tw {

namespace {

void Explain(TFailureStatus* why, TFailure reason, std::string_view detail) {
  if (why) why->Set(reason, detail);
}

void Explain(TFailureStatus* why, const TFailureStatus& status) {
  if (why && status.Failed()) why->Set(status.Reason(), status.Detail());
}

// Counts the colour of a load that has ended.
bool CountDominantColor(TImageView& view, TDominantColorSink& sink, double& percent, TRGB& color,
                        const std::atomic<bool>* stop, TFailureStatus* why) {
  // A load that gave up (unsupported or damaged pixels, no memory) has no picture to count,
  // whatever storage it set up before it stopped.
  if (view.IO().Aborting()) {
    Explain(why, view.IO().Failure());
    Explain(why, TFailure::fUnknown, "the reader gave up without a reason");
    return false;
  }
  if (stop != nullptr && stop->load()) {
    Explain(why, TFailure::fStopped, "the plugin is being unloaded");
    return false;
  }
  // A picture that came out empty may still say why (pixels in a form no decoder reads).
  const auto noPixels = [&] {
    Explain(why, view.IO().Failure());
    Explain(why, TFailure::fUnsupported, "no pixels were decoded");
    return false;
  };
  if (!sink.HasBegun()) {
    // The reader kept the picture in the bitmap.
    if (view.IsEmpty2()) return noPixels();
    percent = TImageProc(&view.ImgBitmap()).GetDominantColor(color);
    return true;
  }
  if (view.IsEmpty2(sink.Width(), sink.Height())) return noPixels();
  const std::optional<TColorCount> counted = sink.Finish();
  // The counter ran out of memory for its side tables.
  if (!counted) throw std::bad_alloc();
  if (counted->count == 0) {
    percent = -1;
    return true;
  }
  color = counted->color;
  percent = DominantColorShare(counted->count, sink.Width(), sink.Height());
  return true;
}

}  // namespace

bool ReadImageInfo(const std::u16string& path, const TFileStamp& stamp, TICCInfo& info,
                   TFailureStatus* why) {
  info.Description.clear();
  info.Copyright.clear();
  info.HaveICC = false;
  try {
    // Only regular files are opened: a pipe or a device named like a picture would block
    // or never end.
    if (!stamp.IsRegular) {
      Explain(why, TFailure::fFileUnreadable,
              stamp.Found ? "file: not a regular file" : "file: not found");
      return false;
    }
    TImageIO io;
    io.ParamsFromFile(path, stamp.Size);
    TIOParamsVals& params = io.Params();
    if (params.FileType() == 0) {
      Explain(why, io.Failure());
      Explain(why, TFailure::fUnknown, "the parameters could not be read");
      return false;
    }
    TImgICC& profile = params.InputICCProfile();
    if (profile.IsValid()) {
      info.Description = Utf8ToUtf16(profile.Description());
      info.Copyright = Utf8ToUtf16(profile.Copyright());
      info.HaveICC = true;
    }
    info.Width = params.Width();
    info.Height = params.Height();
    info.InteropIndex = Utf8ToUtf16(params.EXIF_InteropIndex());
    return true;
  } catch (const std::bad_alloc&) {
    Explain(why, TFailure::fOutOfMemory, "no memory for the parameters");
    return false;
  } catch (...) {
    Explain(why, TFailure::fUnknown, "the parameters could not be read");
    return false;
  }
}

bool ReadDominantColor(const std::u16string& path, double& percent, TRGB& color,
                       const std::atomic<bool>* stop, TFailureStatus* why) {
  // Declared before the view, so that it outlives the loader that points at it.
  TDominantColorSink sink;
  TImageView view;
  TIOParamsVals& params = view.IO().Params();
  params.SetRowSink(&sink);
  view.IO().SetStopRequest(stop);
  try {
    view.IO().LoadFromFileAuto(path);
    params.SetRowSink(nullptr);
    return CountDominantColor(view, sink, percent, color, stop, why);
  } catch (const EFOpenError& e) {
    params.SetRowSink(nullptr);
    Explain(why, TFailure::fFileUnreadable, FileFailureDetail(e.SystemMessage()));
    throw;
  } catch (const std::bad_alloc&) {
    params.SetRowSink(nullptr);
    Explain(why, TFailure::fOutOfMemory, "no memory for the picture");
    throw;
  } catch (...) {
    params.SetRowSink(nullptr);
    Explain(why, TFailure::fUnknown, "the decode failed");
    throw;
  }
}

}  // namespace tw
