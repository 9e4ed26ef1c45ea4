// The process-wide settings of the image readers. The plugin never changes the defaults.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "colourspace/convert_color.h"
#include "imageio/file_format_info.h"

namespace tw {

struct TImgGlobalSettings {
  // The format registry, in registration order; filled with the built-in formats on creation.
  std::vector<std::unique_ptr<TImgFileFormatInfo>> FileFormats;
  bool UseRelativeStreams = false;
  bool UseDefaultFileExists = false;
  bool UnicodeOS = true;
  int DefaultDPIX = 300;
  int DefaultDPIY = 300;
  bool EnableCMS = false;
  bool UseCMYKProfile = true;
  TImgConvertColorFunction ConvertColorFunction = DefConvertColor;
  int RedToGrayCoef = 21;
  int GreenToGrayCoef = 71;
  int BlueToGrayCoef = 8;
  int64_t DefMinFileSize = -1;  // -1: the machine's memory decides
  bool AutoLocateOnDisk = true;

  TImgGlobalSettings();
};

// The one settings object of the process, created on first use.
TImgGlobalSettings& ImgGlobalSettings();

}  // namespace tw
