/*
 * Creates the process's single lcms2 context in a function-local static, so it is built on the
 * first call and deleted at exit, and installs a handler that drops every error message.
 */
#include "icc/lcms_engine.h"

namespace tw {
namespace {

void DiscardLcmsMessage(cmsContext, cmsUInt32Number, const char*) {}

struct TLcmsContextOwner {
  cmsContext fContext;
  TLcmsContextOwner() : fContext(cmsCreateContext(nullptr, nullptr)) {
    cmsSetLogErrorHandlerTHR(fContext, DiscardLcmsMessage);
  }
  ~TLcmsContextOwner() {
    if (fContext) cmsDeleteContext(fContext);
  }
  TLcmsContextOwner(const TLcmsContextOwner&) = delete;
  TLcmsContextOwner& operator=(const TLcmsContextOwner&) = delete;
};

}  // namespace

cmsContext LcmsContext() {
  static TLcmsContextOwner owner;
  return owner.fContext;
}

}  // namespace tw
