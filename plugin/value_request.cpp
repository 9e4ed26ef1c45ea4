#include "plugin/value_request.h"

#include <atomic>
#include <mutex>

#include "colour/hsv.h"
#include "colour/name_dominant_color.h"
#include "platform/file_name.h"
#include "platform/file_stamp.h"
#include "platform/locale_format.h"
#include "plugin/failure_log.h"
#include "plugin/field_format.h"
#include "plugin/field_table.h"
#include "plugin/icc_info.h"
#include "plugin/image_probe.h"
#include "plugin/plugin_state.h"

namespace tw {

namespace {

std::atomic<TColorDecodeObserver> gColorDecodeObserver{nullptr};

// Stores the record for the unchanged file under its key (FileNameKey); a file without a
// directory entry is not cached. Holds PluginLock through `lock`.
void StoreInCache(const std::u16string& key, const TFileStamp& stamp, const TICCInfo& info) {
  if (!stamp.Found) return;
  try {
    InfoCache().Store(key, info, stamp.DateTime, stamp.TimeKey, stamp.Size);
  } catch (...) {
    // Not caching costs a second read later; the request still has its values.
  }
}

TFileIdentity IdentityOf(const std::u16string& key, const TFileStamp& stamp) {
  return TFileIdentity{key, stamp.Size, stamp.TimeKey};
}

// Hands the record to the level that outlives the process (when there is one), under the
// key the in-memory cache uses.
void Persist(const std::u16string& key, const TFileStamp& stamp, const TICCInfo& info) {
  if (!stamp.Found) return;
  try {
    if (TPersistentCache* persistent = PersistentCache())
      persistent->Store(IdentityOf(key, stamp), info);
  } catch (...) {
    // Not persisting costs a read in a later process; this request has its values.
  }
}

// The record of the file from the persistent level, else read from the file and handed to
// that level. False (with the reason in why) when the file has no parameters. Runs without
// PluginLock.
bool ObtainStoredOrRead(const std::u16string& fileName, const std::u16string& key,
                        const TFileStamp& stamp, TICCInfo& info, TFailureStatus& why) {
  if (stamp.Found) {
    try {
      if (TPersistentCache* persistent = PersistentCache()) {
        if (auto stored = persistent->Lookup(IdentityOf(key, stamp))) {
          info = std::move(*stored);
          return true;
        }
      }
    } catch (...) {
      // The file itself is read instead.
    }
  }
  if (!ReadImageInfo(fileName, stamp, info, &why)) return false;
  Persist(key, stamp, info);
  return true;
}

// Decodes the picture and puts its dominant colour into info, or marks that it has none.
// Runs without PluginLock; `stop` ends the decode early.
void ComputeDominantColor(const std::u16string& fileName, TICCInfo& info,
                          const std::atomic<bool>& stop) {
  TRGB color{};
  double percent = 0;
  bool decoded = false;
  TFailureStatus why;
  try {
    decoded = ReadDominantColor(fileName, percent, color, &stop, &why);
  } catch (...) {
    decoded = false;
  }
  if (!decoded) {
    info.ColorFailed = true;
    info.ColorFailure = why;
    if (!stop) LogEmptyFields(fileName, why);
    return;
  }
  info.MostColor = FormatColorCode(color);
  info.MostColorPercent = percent;
  info.RGB = color;
  info.HSV = ConvertRGBToHSV(color);
}

std::u16string ColorName(const TICCInfo& info, TNameMode mode) {
  return NameDominantColor(info.MostColor, info.RGB, info.HSV, mode);
}

// Writes the field; false when it has no value (a colour field without colour) or the buffer
// is too small to hold its essential part.
bool WriteField(uint32_t fieldIndex, const TICCInfo& info, TValueBuffer& buffer) {
  if (IsColorField(static_cast<int>(fieldIndex)) && info.MostColor.empty()) return false;
  switch (fieldIndex) {
    case fiHasICCProfile:
      return buffer.WriteInt32(info.HaveICC ? 1 : 0);
    case fiICCDescription:
      return buffer.WriteText(info.Description);
    case fiICCCopyright:
      return buffer.WriteText(info.Copyright);
    case fiWidth:
      return buffer.WriteInt32(info.Width);
    case fiHeight:
      return buffer.WriteInt32(info.Height);
    case fiDominantColor:
      return buffer.WriteText(info.MostColor);
    case fiDominantColorName:
      return buffer.WriteText(ColorName(info, TNameMode::nmHueCategory));
    case fiDominantColorRGB:
      return buffer.WriteText(FormatTriple(info.RGB.r, info.RGB.g, info.RGB.b));
    case fiDominantColorHSV:
      return buffer.WriteText(FormatTriple(info.HSV.H, info.HSV.S, info.HSV.V));
    case fiDominantColorPercent:
      return buffer.WriteDoubleAndText(info.MostColorPercent,
                                       FormatPercent(info.MostColorPercent, DecimalSeparator()));
    case fiDominantColorHugePalleteName:
      return buffer.WriteText(ColorName(info, TNameMode::nmAllColors));
    case fiDominantColorPallete16:
      return buffer.WriteText(ColorName(info, TNameMode::nmFirstSixteen));
    case fiInteroperabilityIndex:
      return buffer.WriteText(info.InteropIndex);
    default:
      return false;
  }
}

int Answer(int fieldIndex, const TICCInfo& info, void* fieldValue, int maxlen) {
  if (!IsKnownField(fieldIndex)) return kResultFieldEmpty;
  TValueBuffer buffer(fieldValue, maxlen);
  if (!WriteField(static_cast<uint32_t>(fieldIndex), info, buffer)) return kResultFieldEmpty;
  return FieldTypes[static_cast<uint32_t>(fieldIndex)];
}

// Whether the cached record answers the field without reading the file.
bool Answers(const TICCInfo* cached, int fieldIndex) {
  return cached != nullptr && (!IsColorField(fieldIndex) || cached->ColorSettled());
}

// The colour of the file into info: computed by this request, or by the one already computing
// it, which this request waits for. Called and returns with `lock` held; decodes without it.
void ObtainDominantColor(std::unique_lock<std::mutex>& lock, const std::u16string& fileName,
                         const std::u16string& key, const TFileStamp& stamp, TICCInfo& info) {
  while (const auto running = ColorJobs().Running(key)) {
    ColorJobs().WaitFor(lock, running);
    const TICCInfo* cached =
        stamp.Found ? InfoCache().Find(key, stamp.DateTime, stamp.TimeKey, stamp.Size) : nullptr;
    if (cached != nullptr && cached->ColorSettled()) {
      info = *cached;
      return;
    }
  }
  const auto job = ColorJobs().Start(key);
  lock.unlock();
  if (const TColorDecodeObserver observer = gColorDecodeObserver.load()) observer(fileName);
  // The file may have become unreadable since its parameters were cached.
  bool readable = false;
  TFailureStatus why;
  try {
    readable = ReadImageInfo(fileName, stamp, info, &why);
    if (!readable) LogEmptyFields(fileName, why);
    if (readable) ComputeDominantColor(fileName, info, job->Stop);
  } catch (...) {
    readable = false;
  }
  // A decode stopped by unloading says nothing about the file.
  const bool settled = readable && !job->Stop;
  if (settled) Persist(key, stamp, info);
  lock.lock();
  if (settled) StoreInCache(key, stamp, info);
  if (!readable) info = TICCInfo{};
  ColorJobs().Finish(key, job);
}

}  // namespace

void SetColorDecodeObserver(TColorDecodeObserver observer) {
  gColorDecodeObserver = observer;
}

int GetFieldValue(const std::u16string& fileName, int fieldIndex, void* fieldValue, int maxlen,
                  int flags) {
  // Answered before anything else: a host asks this from its window's thread.
  if (IsColorField(fieldIndex) && (flags & kFlagDelayIfSlow) != 0) return kResultDelayed;

  const TFileStamp stamp = ReadFileStamp(fileName);
  const std::u16string key = FileNameKey(fileName);
  std::unique_lock lock(PluginLock());
  // A value the cache holds for the unchanged file is written straight from its entry.
  const TICCInfo* cached =
      stamp.Found ? InfoCache().Find(key, stamp.DateTime, stamp.TimeKey, stamp.Size) : nullptr;
  if (Answers(cached, fieldIndex)) return Answer(fieldIndex, *cached, fieldValue, maxlen);

  TICCInfo info;
  if (cached != nullptr) {
    info = *cached;
  } else {
    lock.unlock();
    TFailureStatus why;
    if (!ObtainStoredOrRead(fileName, key, stamp, info, why)) {
      LogEmptyFields(fileName, why);
      return kResultFieldEmpty;
    }
    lock.lock();
    StoreInCache(key, stamp, info);
    if (Answers(&info, fieldIndex)) {
      lock.unlock();
      return Answer(fieldIndex, info, fieldValue, maxlen);
    }
  }
  if (IsColorField(fieldIndex)) {
    ObtainDominantColor(lock, fileName, key, stamp, info);
    if (!info.ColorSettled()) return kResultFieldEmpty;
  }
  lock.unlock();
  return Answer(fieldIndex, info, fieldValue, maxlen);
}

}  // namespace tw
