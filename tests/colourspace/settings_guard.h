// Restores the process-wide reader settings a test changes.
#pragma once

#include "imageio/global_settings.h"

namespace tw::test {

class TSettingsGuard {
 public:
  TSettingsGuard()
      : fUseCMYKProfile(ImgGlobalSettings().UseCMYKProfile),
        fEnableCMS(ImgGlobalSettings().EnableCMS) {}
  ~TSettingsGuard() {
    ImgGlobalSettings().UseCMYKProfile = fUseCMYKProfile;
    ImgGlobalSettings().EnableCMS = fEnableCMS;
  }
  TSettingsGuard(const TSettingsGuard&) = delete;
  TSettingsGuard& operator=(const TSettingsGuard&) = delete;

 private:
  bool fUseCMYKProfile;
  bool fEnableCMS;
};

}  // namespace tw::test
