// The object through which a file is read: it owns the parameters record, writes into a
// bitmap, opens the file, detects the format and calls the JPEG, TIFF or PSD reader, either
// for the parameters only or for the whole picture.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "imageio/bitmap.h"
#include "imageio/failure.h"
#include "imageio/img_stream.h"
#include "imageio/params.h"
#include "imageio/progress.h"
#include "imageio/wide_file_stream.h"

namespace tw {

class TImageView;
class TImgStream;

class TImageIO {
 public:
  // A free-standing IO object with a bitmap of its own.
  TImageIO();
  // An IO object serving a view: it loads into the view's bitmap (not owned).
  explicit TImageIO(TImageView& view);
  ~TImageIO();
  TImageIO(const TImageIO&) = delete;
  TImageIO& operator=(const TImageIO&) = delete;

  TIOParamsVals& Params() { return *fParams; }
  TImgBitmap& ImgBitmap() { return *fImgBitmap; }
  TImageView* AttachedView() const { return fAttachedView; }
  bool Aborting() const { return fAborting; }
  // Why the last read gave up (nothing recorded while it did not).
  const TFailureStatus& Failure() const { return fStatus; }
  // A flag another thread may set to stop the loads of this object (unowned; none: loads
  // run to their end).
  void SetStopRequest(const std::atomic<bool>* stop) { fStopRequest = stop; }

  // The parameters road: never throws; afterwards Params().FileType() is the code read, or 0.
  void ParamsFromFile(const std::u16string& fileName);
  // The same for a file the caller has just found, by its own stat, to be a regular file of
  // knownSize bytes: the file is not asked again.
  void ParamsFromFile(const std::u16string& fileName, int64_t knownSize);
  void ParamsFromFileFormat(const std::u16string& fileName, int fileType);
  // The full-load road: may throw EFOpenError (file cannot be opened) or std::bad_alloc.
  void LoadFromFileAuto(const std::u16string& fileName);
  void LoadFromFileFormat(const std::u16string& fileName, int fileType);
  void LoadFromFile(const std::u16string& fileName, int fileType = -1);
  void LoadFromFileJpeg(const std::u16string& fileName);
  void LoadFromFileTIFF(const std::u16string& fileName);
  void LoadFromFilePSD(const std::u16string& fileName);

  // Not assigned on the plugin's roads.
  TImgProgressEvent OnProgress;
  std::function<void()> OnFinishWork;

 private:
  void Update();
  void DoFinishWork();
  void LoadEnding(int fileType);
  // Reads the parameters of a fileType file from stream (none: the file could not be opened).
  void ReadParams(TImgStream* stream, const std::u16string& fileName, int fileType);
  void ParamsFromOpenedFile(const std::u16string& fileName,
                            const std::function<std::unique_ptr<TImgWideFileStream>()>& open);
  void LoadTIFFStream(TImgStream& stream);
  void LoadPSDStream(TImgStream& stream);
  TProgressRec ForwardingProgress();
  // Starts a read: no failure yet.
  void ResetFailure();
  // Gives up the read for reason (the first reason stands).
  void Fail(TFailure reason, std::string_view detail);
  // A reader that gave up without naming why still leaves a reason behind.
  void NameUnexplainedFailure();

  std::unique_ptr<TIOParamsVals> fParams;
  std::unique_ptr<TImgBitmap> fOwnBitmap;  // the free-standing object's bitmap
  TImgBitmap* fImgBitmap = nullptr;        // unowned when attached to a view
  TImageView* fAttachedView = nullptr;     // unowned
  bool fAborting = false;
  TFailureStatus fStatus;
  const std::atomic<bool>* fStopRequest = nullptr;  // unowned
};

}  // namespace tw
