#include "plugin/value_request.h"

#include <mutex>

#include "colour/hsv.h"
#include "colour/name_dominant_color.h"
#include "platform/file_stamp.h"
#include "platform/locale_format.h"
#include "platform/utf.h"
#include "plugin/field_format.h"
#include "plugin/field_table.h"
#include "plugin/icc_info.h"
#include "plugin/image_probe.h"
#include "plugin/plugin_state.h"

namespace tw {

namespace {

// The parameters of the file: from the cache while the file is unchanged, else read and
// cached. False when the file has none.
bool ObtainImageInfo(const std::u16string& fileName, const TFileStamp& stamp, TICCInfo& info) {
  if (stamp.Found && InfoCache().Lookup(fileName, stamp.DateTime, stamp.Size, info)) return true;
  if (!ReadImageInfo(fileName, stamp, info)) return false;
  if (stamp.Found) {
    try {
      InfoCache().Store(fileName, info, stamp.DateTime, stamp.Size);
    } catch (...) {
      // Not caching costs a second read later; the request still has its values.
    }
  }
  return true;
}

// Decodes the picture and puts its dominant colour into info. A picture that cannot be
// decoded, or whose loading fails, leaves the colour members zero and caches nothing.
void ComputeDominantColor(const std::u16string& fileName, const TFileStamp& stamp, TICCInfo& info) {
  TRGB color{};
  double percent = 0;
  bool decoded = false;
  try {
    decoded = ReadDominantColor(fileName, percent, color);
  } catch (...) {
    decoded = false;
  }
  if (!decoded) return;
  info.MostColor = FormatColorCode(color);
  info.MostColorPercent = percent;
  info.RGB = color;
  info.HSV = ConvertRGBToHSV(color);
  if (!stamp.Found) return;
  try {
    InfoCache().Store(fileName, info, stamp.DateTime, stamp.Size);
  } catch (...) {
    // The colour is computed again next time; this request still answers with it.
  }
}

std::u16string ColorName(const TICCInfo& info, TNameMode mode) {
  return NameDominantColor(info.MostColor, info.RGB, info.HSV, mode);
}

// Writes the field; false when the buffer is too small to hold its essential part.
bool WriteField(uint32_t fieldIndex, const TICCInfo& info, TValueBuffer& buffer) {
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

}  // namespace

int GetFieldValue(const std::u16string& fileName, int fieldIndex, void* fieldValue, int maxlen,
                  int flags) {
  const std::lock_guard lock(PluginLock());
  if (IsColorField(fieldIndex) && (flags & kFlagDelayIfSlow) != 0) return kResultDelayed;

  const TFileStamp stamp = ReadFileStamp(Utf16ToUtf8(fileName));
  // A value the cache holds for the unchanged file is written straight from its entry.
  const TICCInfo* answer =
      stamp.Found ? InfoCache().Find(fileName, stamp.DateTime, stamp.Size) : nullptr;
  TICCInfo info;
  if (answer == nullptr || (IsColorField(fieldIndex) && answer->MostColor.empty())) {
    if (answer != nullptr) {
      info = *answer;
    } else if (!ObtainImageInfo(fileName, stamp, info)) {
      return kResultFieldEmpty;
    }
    if (IsColorField(fieldIndex) && info.MostColor.empty()) {
      // The file may have become unreadable since its parameters were cached.
      if (!ReadImageInfo(fileName, stamp, info)) return kResultFieldEmpty;
      ComputeDominantColor(fileName, stamp, info);
    }
    answer = &info;
  }

  if (!IsKnownField(fieldIndex)) return kResultFieldEmpty;
  TValueBuffer buffer(fieldValue, maxlen);
  if (!WriteField(static_cast<uint32_t>(fieldIndex), *answer, buffer)) return kResultFieldEmpty;
  return FieldTypes[static_cast<uint32_t>(fieldIndex)];
}

}  // namespace tw
