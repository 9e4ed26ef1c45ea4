#include "plugin/image_probe.h"

#include "colour/image_proc.h"
#include "icc/img_icc.h"
#include "imageio/image_io.h"
#include "imageio/image_view.h"
#include "platform/file_stamp.h"
#include "platform/utf.h"

namespace tw {

bool ReadImageInfo(const std::u16string& path, TICCInfo& info) {
  info.Description.clear();
  info.Copyright.clear();
  info.HaveICC = false;
  try {
    // Only regular files are opened: a pipe or a device named like a picture would block
    // or never end.
    if (!IsRegularFile(Utf16ToUtf8(path))) return false;
    TImageIO io;
    io.ParamsFromFile(path);
    TIOParamsVals& params = io.Params();
    if (params.FileType() == 0) return false;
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

bool ReadDominantColor(const std::u16string& path, double& percent, TRGB& color) {
  TImageView view;
  view.IO().LoadFromFileAuto(path);
  if (view.IsEmpty2()) return false;
  percent = TImageProc(&view.ImgBitmap()).GetDominantColor(color);
  return true;
}

}  // namespace tw
