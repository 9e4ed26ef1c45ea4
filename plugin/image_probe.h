// The two ways a value request reaches the image readers: the parameters of a file (profile,
// size, interoperability index) and the dominant colour of its decoded picture.
#pragma once

#include <atomic>
#include <string>

#include "imageio/bitmap.h"
#include "imageio/failure.h"
#include "platform/file_stamp.h"
#include "plugin/icc_info.h"

namespace tw {

// Fills HaveICC, Description, Copyright, Width, Height and InteropIndex of info from the
// file's parameters; leaves the colour members alone. False when the path is not a regular
// file (as stamp, read just before, says) or its parameters cannot be read, and then why
// goes into `why` (may be null); never throws.
bool ReadImageInfo(const std::u16string& path, const TFileStamp& stamp, TICCInfo& info,
                   TFailureStatus* why = nullptr);

// Decodes the whole picture and counts its most frequent colour into color (pass it black);
// percent gets that colour's share of the pixels. False when the load gave no picture.
// Errors of the loader (a file that cannot be opened, memory) pass out as exceptions. A set
// `stop` (may be null) ends the decode early, with false. Whenever there is no colour, `why`
// (may be null) learns the reason, exceptions included.
bool ReadDominantColor(const std::u16string& path, double& percent, TRGB& color,
                       const std::atomic<bool>* stop = nullptr, TFailureStatus* why = nullptr);

}  // namespace tw
