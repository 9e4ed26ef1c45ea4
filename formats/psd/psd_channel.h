// Decoding one channel of PSD image data into a bitmap: which pixel format a colour mode and
// depth give, where each channel goes within a pixel, and the row-by-row placement.
#pragma once

#include "formats/psd/psd_read_state.h"
#include "formats/psd/psd_rows.h"
#include "imageio/bitmap.h"

namespace tw {

// Size and colour model of the image a channel belongs to.
struct TPSDImageShape {
  int width = 0;
  int height = 0;
  int depth = 8;
  int mode = psdRGB;
  // pfNull: the format follows from mode and depth. pf8g stores the samples as 8-bit grey
  // whatever the depth (user masks).
  TImgPixelFormat format = pfNull;
};

// The pixel format a mode and depth decode to; pfNull for the pairs that are not decoded.
TImgPixelFormat PSDPixelFormat(int mode, int depth);
// The format a shape decodes to (its own format, if set, for depths 8 and 16 only).
TImgPixelFormat PSDShapeFormat(const TPSDImageShape& shape);

enum class TPSDChannelRole { None, Color, Alpha };

struct TPSDChannelPlace {
  TPSDChannelRole role = TPSDChannelRole::None;
  int index = 0;  // the sample's byte (16-bit RGB and grey: word) within a pixel
};

// Where channel `channel` (a position in the merged data or a layer channel identifier, -1
// being a layer's transparency) goes for this mode and depth.
TPSDChannelPlace PSDChannelPlace(int mode, int depth, int channel);

// How many leading channels of `channels` the decoder places (the rest are never read).
int PSDPlacedChannelCount(int mode, int depth, int channels);

// Decodes the rows of one channel, reading from the input's position, into bitmap. The bitmap
// is allocated with the shape's size and format; allocating again with the same size and
// format keeps the pixels, so channel after channel fills one bitmap. colorTable (or a grey
// ramp when there is none) becomes the palette of indexed images; a transparentIndex of 0 or
// more gives indexed images an alpha channel. False when nothing was allocated.
bool PSDDecodeChannel(TPSDInput& input, TImgBitmap& bitmap, const TPSDImageShape& shape,
                      const TPSDColorTable* colorTable, int transparentIndex, TPSDRowTable& rows,
                      int channel);

}  // namespace tw
