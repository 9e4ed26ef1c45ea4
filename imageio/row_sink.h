// Where a reader that produces a picture strictly top to bottom can hand each finished row
// over instead of keeping the whole picture in a bitmap: the dominant colour needs every
// pixel once, never the picture as a whole.
#pragma once

#include <cstdint>

#include "imageio/bitmap.h"
#include "imageio/memory_budget.h"

namespace tw {

class TRowSink {
 public:
  virtual ~TRowSink() = default;

  // Announces the picture, before any row: its size and its pixel format (as the bitmap would
  // have it). False when the sink cannot take this picture; the reader then fills its bitmap
  // as usual. Called at most once per sink, and once more after Abandon.
  virtual bool Begin(int width, int height, TImgPixelFormat format) = 0;
  // Zeroed storage for the next row, as many bytes as a bitmap row of the announced width and
  // format holds (without padding). It belongs to the sink and is valid until CommitRow.
  virtual uint8_t* NextRow() = 0;
  // The row from the last NextRow is finished. Rows never committed (a read that stops early)
  // read as zero bytes, as the rows of a bitmap that a reader never writes.
  virtual void CommitRow() = 0;
  // Drops the picture and every row handed over, as though Begin had never been called: the
  // reader found that the rows were not the picture's, and starts again or fails.
  virtual void Abandon() = 0;
  // The budget the sink reserves what it allocates from, set by the loader for the time of one
  // load (none: nothing is counted, and what was counted is let go, the storage staying).
  // A sink that allocates little may ignore it.
  virtual void UseMemoryBudget(TMemoryBudget* /*budget*/) {}
};

}  // namespace tw
