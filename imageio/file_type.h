// The file-type codes of the built-in formats. Formats added at run time take codes of their
// own, so a file type stays a plain int; 0 means "not a file this library recognises".
#pragma once

namespace tw::filetype {

inline constexpr int kUnknown = 0;
// Passed to a load instead of a code: the reader is chosen by the file's extension.
inline constexpr int kByExtension = -1;

inline constexpr int kTIFF = 1;
inline constexpr int kGIF = 2;
inline constexpr int kJPEG = 3;
inline constexpr int kPCX = 4;
inline constexpr int kBMP = 5;
inline constexpr int kIcon = 6;
inline constexpr int kCursor = 7;
inline constexpr int kPNG = 8;
inline constexpr int kWMF = 9;
inline constexpr int kEMF = 10;
inline constexpr int kTarga = 11;
inline constexpr int kAnyMap = 12;
inline constexpr int kJPEG2000 = 13;
inline constexpr int kJPEG2000CodeStream = 14;
inline constexpr int kAVI = 15;
inline constexpr int kWBMP = 16;
inline constexpr int kPostScript = 17;
inline constexpr int kPDF = 18;
inline constexpr int kMultipagePCX = 19;
inline constexpr int kCameraRaw = 20;
inline constexpr int kRawBitmap = 21;
inline constexpr int kPSD = 24;
inline constexpr int kVectorObjects = 25;
inline constexpr int kLayers = 26;
inline constexpr int kLayersAndObjects = 27;
inline constexpr int kDICOM = 28;
inline constexpr int kHDPhoto = 29;

}  // namespace tw::filetype
