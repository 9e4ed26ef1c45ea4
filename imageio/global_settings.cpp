/*
 * Builds the process-wide settings on first call, registering the built-in formats.
 */
#include "imageio/global_settings.h"

namespace tw {

TImgGlobalSettings::TImgGlobalSettings() {
  RegisterBuiltinFileFormats(FileFormats);
}

TImgGlobalSettings& ImgGlobalSettings() {
  static TImgGlobalSettings settings;
  return settings;
}

}  // namespace tw
