// Which format a file holds: content tests against a fixed sequence of signatures, combined
// with the registry entry of the file's extension.
#pragma once

#include <string>

#include "imageio/file_format_info.h"
#include "imageio/img_stream.h"

namespace tw {

// Registry entry for an extension (case-insensitive, one leading "." removed), or nullptr.
const TImgFileFormatInfo* FormatInfoByExtension(std::string extension);
// First registry entry with that file type code, or nullptr.
const TImgFileFormatInfo* FormatInfoByType(int fileType);
// The content tests; returns a file type code, 0 when nothing matched. Leaves the stream
// where it found it; never throws.
int DetectStreamType(TImgStream& stream);
// Content and extension combined (see format_detection.cpp); 0 when not recognised.
int DetectFileType(const std::u16string& fileName, bool verifyExtension);
// The same for a file already open as stream (at its start), named fileName.
int DetectFileTypeOf(TImgStream& stream, const std::u16string& fileName, bool verifyExtension);
// The lower-cased text after the last "." of the file name (not of a folder), or "".
std::string FileExtensionOf(const std::u16string& fileName);

}  // namespace tw
