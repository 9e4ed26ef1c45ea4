// Finds how many scans a progressive JPEG holds before the decoder reads them, so that the
// rows of the picture can be put out while the last scan is still being read.
#pragma once

#include "imageio/img_stream.h"

namespace tw {

// The number of scans (start-of-scan markers) of the progressive JPEG at the stream's
// position, up to its end-of-image marker or the end of the data; 0 for a JPEG that is not
// progressive or whose markers cannot be walked. Markers are found as the decoder finds them:
// after 0xFF fill bytes, any byte but 0x00 is a marker code, and segments are passed over by
// their lengths; markers inside a segment (an embedded thumbnail) do not count. The stream is
// left where it was.
int CountProgressiveScans(TImgStream& stream);

}  // namespace tw
