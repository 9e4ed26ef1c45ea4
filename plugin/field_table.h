// The thirteen fields the plugin offers, their type codes, the detect string that tells the
// host which files to ask about, and the codes of the host interface.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tw {

// Type codes and result codes of the host interface.
inline constexpr int kTypeNoMoreFields = 0;
inline constexpr int kTypeInt32 = 1;
inline constexpr int kTypeFloat = 3;
inline constexpr int kTypeBoolean = 6;
inline constexpr int kTypeWideString = 11;
inline constexpr int kResultDelayed = 0;
inline constexpr int kResultFieldEmpty = -3;

// The request flag that lets a slow field be answered later.
inline constexpr int kFlagDelayIfSlow = 1;

inline constexpr std::string_view kDetectString =
    R"(EXT="JPG"|EXT="JPE"|EXT="JPEG"|EXT="TIFF"|EXT="TIF"|EXT="PSD")";

enum TFieldIndex : uint32_t {
  fiHasICCProfile,
  fiICCDescription,
  fiICCCopyright,
  fiWidth,
  fiHeight,
  fiDominantColor,
  fiDominantColorName,
  fiDominantColorRGB,
  fiDominantColorHSV,
  fiDominantColorPercent,
  fiDominantColorHugePalleteName,
  fiDominantColorPallete16,
  fiInteroperabilityIndex,
};

inline constexpr uint32_t kFieldCount = 13;

inline constexpr std::array<std::string_view, kFieldCount> FieldNames = {
    "Has ICC Profile",
    "ICC Description",
    "ICC Copyright",
    "Width",
    "Height",
    "Dominant Color",
    "Dominant Color Name",
    "Dominant Color RGB",
    "Dominant Color HSV",
    "Dominant Color Percent",
    "Dominant Color Huge Pallete Name",
    "Dominant Color Pallete 16",
    "Interoperability Index",
};

inline constexpr std::array<int, kFieldCount> FieldTypes = {
    kTypeBoolean,    kTypeWideString, kTypeWideString, kTypeInt32,      kTypeInt32,
    kTypeWideString, kTypeWideString, kTypeWideString, kTypeWideString, kTypeFloat,
    kTypeWideString, kTypeWideString, kTypeWideString,
};

// Field indexes are compared as unsigned numbers, so negative ones are beyond the table.
inline constexpr bool IsKnownField(int fieldIndex) {
  return static_cast<uint32_t>(fieldIndex) < kFieldCount;
}
// The fields that need the decoded picture (and may be delayed).
inline constexpr bool IsColorField(int fieldIndex) {
  const auto index = static_cast<uint32_t>(fieldIndex);
  return index >= fiDominantColor && index <= fiDominantColorPallete16;
}

// Copies text into an 8-bit buffer of maxlen bytes, cut to maxlen - 1 bytes and terminated.
// Writes nothing when the buffer is null or maxlen < 1.
void CopyToAnsiBuffer(std::string_view text, char* buffer, int maxlen);

// The detect string into the host's buffer.
void GetDetectString(char* detectString, int maxlen);
// The field's name and (empty) units into the host's buffers; the field's type code, or
// kTypeNoMoreFields beyond the table (then nothing is written).
int GetSupportedField(int fieldIndex, char* fieldName, char* units, int maxlen);

}  // namespace tw
