// The scans of a JPEG as its markers lay them out: each scan's header and how many bytes of
// coded data follow it, read before the decoder runs so that the work the frame asks for can
// be weighed against the data that exists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imageio/img_stream.h"

namespace tw {

struct TJpegScan {
  std::vector<int> ComponentIds;  // as the scan header lists them
  int SpectralStart = 0;
  int SpectralEnd = 63;
  int ApproxHigh = 0;  // successive approximation: 0 in a first pass over the coefficients
  int ApproxLow = 0;
  // Bytes of coded data up to the next marker that is not a restart marker, or to the end of
  // the data (stuffed zero bytes and restart markers included: an upper bound).
  uint64_t DataBytes = 0;
};

struct TJpegScanLayout {
  std::vector<TJpegScan> Scans;
  bool MoreScans = false;  // the walk stopped at the most scans it was asked to list
};

// The scans of the JPEG at the stream's position, up to its end-of-image marker, the end of
// the data or a scan header that cannot be read; at most maxScans of them. Markers are found
// as the decoder finds them. The stream is left where it was.
TJpegScanLayout ReadJpegScanLayout(TImgStream& stream, size_t maxScans);

}  // namespace tw
