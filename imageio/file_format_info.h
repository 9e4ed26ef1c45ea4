// An entry of the format registry: which file type code a format has, its name and the
// extensions it claims, and for formats added at run time their reader and content test.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tw {

class TImgStream;
class TImgBitmap;
class TIOParamsVals;
struct TProgressRec;

using TImgReadFunction =
    std::function<void(TImgStream& stream, TImgBitmap& bitmap, TIOParamsVals& params, bool preview,
                       TProgressRec& progress)>;
using TImgTryFunction = std::function<bool(TImgStream& stream, int fileType)>;

struct TImgFileFormatInfo {
  int FileType = 0;
  std::string FullName;
  std::string Extensions;  // without dots, separated by ";"
  bool InternalFormat = true;
  TImgReadFunction ReadFunction;  // added formats only; the plugin adds none, so it never
  TImgTryFunction TryFunction;    // reaches the added-format paths of detection and loading
};

// Appends the 26 built-in formats in their registration order.
void RegisterBuiltinFileFormats(std::vector<std::unique_ptr<TImgFileFormatInfo>>& formats);

}  // namespace tw
