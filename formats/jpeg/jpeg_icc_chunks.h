// Gathers an ICC profile split over APP2 "ICC_PROFILE" chunks ahead of the JPEG frame header
// and loads it into the parameters record.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "imageio/img_stream.h"
#include "imageio/params.h"

namespace tw {

// The chunks of one profile by index (sequence number - 1, modulo 256); a later chunk with
// the same number replaces the earlier one.
class TJpegICCChunks {
 public:
  // Takes one APP2 payload (the bytes after the length field). False when it is not an
  // ICC_PROFILE chunk (too short for the chunk header, or another signature).
  bool Add(std::span<const uint8_t> payload);
  // The chunk count of the last chunk taken, and how many chunks were taken so far.
  int DeclaredCount() const { return fDeclaredCount; }
  int SeenCount() const { return fSeenCount; }
  // The stored chunks concatenated in index order; missing indexes add nothing.
  std::vector<uint8_t> Assemble() const;

 private:
  std::vector<std::vector<uint8_t>> fChunks;
  int fDeclaredCount = 0;
  int fSeenCount = 0;
};

// Scans the markers from the stream's position (the start of image) up to the frame header
// or the end of image, gathering ICC_PROFILE chunks. When they hold any bytes, the profile is
// loaded into params.InputICCProfile(); otherwise no profile object is created. The stream is
// put back to where it was.
void GatherJpegICCProfile(TImgStream& stream, TIOParamsVals& params);

}  // namespace tw
