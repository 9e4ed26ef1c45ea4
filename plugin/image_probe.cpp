#include "plugin/image_probe.h"

#include <new>
#include <optional>

#include "colour/dominant_color_sink.h"
#include "colour/image_proc.h"
#include "icc/img_icc.h"
#include "imageio/file_type.h"
#include "imageio/image_io.h"
#include "imageio/image_view.h"
#include "platform/file_stamp.h"
#include "platform/utf.h"

namespace tw {

bool ReadImageInfo(const std::u16string& path, const TFileStamp& stamp, TICCInfo& info) {
  info.Description.clear();
  info.Copyright.clear();
  info.HaveICC = false;
  try {
    // Only regular files are opened: a pipe or a device named like a picture would block
    // or never end.
    if (!stamp.IsRegular) return false;
    TImageIO io;
    io.ParamsFromFile(path, stamp.Size);
    TIOParamsVals& params = io.Params();
    if (params.FileType() == filetype::kUnknown) return false;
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
  } catch (...) {
    return false;
  }
}

bool ReadDominantColor(const std::u16string& path, double& percent, TRGB& color,
                       const std::atomic<bool>* stop) {
  // Declared before the view, so that it outlives the loader that points at it.
  TDominantColorSink sink;
  TImageView view;
  view.IO().SetStopRequest(stop);
  view.IO().LoadFromFileAuto(path, &sink);
  // A load that gave up (unsupported or damaged pixels, no memory) has no picture to count,
  // whatever storage it set up before it stopped.
  if (view.IO().Aborting()) return false;
  if (stop != nullptr && stop->load()) return false;
  if (!sink.HasBegun()) {
    // The reader kept the picture in the bitmap.
    if (view.IsEmpty2()) return false;
    percent = TImageProc(&view.ImgBitmap()).GetDominantColor(color);
    return true;
  }
  if (view.IsEmpty2(sink.Width(), sink.Height())) return false;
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

}  // namespace tw
