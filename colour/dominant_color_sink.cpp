/*
 * Takes a picture's rows one at a time from a reader and counts its dominant colour without
 * keeping the picture. Begin checks size and format, takes budget for the counter tables and
 * builds a row pipe. The pipe hands batches of committed rows to CountRows, and, when it runs a
 * worker, to a second counter. NextRow and CommitRow feed the pipe. Finish drains it, counts rows
 * never delivered as black and merges the two counters when the helper counted any batch.
 */
#include "colour/dominant_color_sink.h"

namespace tw {

TDominantColorSink::TDominantColorSink(TThreading threading) : fThreading(threading) {}

TDominantColorSink::~TDominantColorSink() = default;

// Every failure after budget or a counter has been taken goes through Abandon, so a refused Begin
// leaves nothing held.
bool TDominantColorSink::Begin(int width, int height, TImgPixelFormat format) {
  if (HasBegun() || width <= 0 || height <= 0) return false;
  if (format != pf24RGB && format != pf1g) return false;
  // A picture whose bitmap could not be had is refused, so that it fails as it would there.
  if (!ScreenBitmapFits(width, height, format)) return false;
  const auto rowBytes = static_cast<size_t>(RowBytes(width, format));
  const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  if (format == pf24RGB) {
    if (!fCounterTables.Take(fBudget, TDominantColorCounter24::TableBytes(pixels))) return false;
    fCounter24 = std::make_unique<TDominantColorCounter24>(pixels);
    if (!fCounter24->IsReady()) {
      Abandon();
      return false;
    }
  }
  auto pipe = std::make_unique<TRowPipe>(
      rowBytes, height, fThreading == TThreading::kAuto,
      [this](uint8_t* rows, int count, int64_t firstRow) { CountRows(rows, count, firstRow); },
      fBudget);
  if (!pipe->HasStorage()) {  // the budget refused the row batches
    Abandon();
    return false;
  }
  fPipe = std::move(pipe);
  fWidth = width;
  fHeight = height;
  fRowBytes = rowBytes;
  // Bilevel rows cost too little counting to be worth sharing.
  if (fPipe->RunsWorker() && fCounter24 &&
      fHelperCounterTables.Take(fBudget, TDominantColorCounter24::TableBytes(pixels))) {
    auto helper = std::make_unique<TDominantColorCounter24>(pixels);
    if (helper->IsReady()) {
      fHelperCounter24 = std::move(helper);
      fPipe->SetHelper([this](uint8_t* rows, int count, int64_t firstRow) {
        CountBatch(*fHelperCounter24, rows, count, firstRow);
      });
    } else {
      fHelperCounterTables.Reset();
    }
  }
  return true;
}

uint8_t* TDominantColorSink::NextRow() {
  return HasBegun() ? fPipe->NextRow() : nullptr;
}

void TDominantColorSink::CommitRow() {
  // Commits beyond the picture's height are ignored.
  if (HasBegun() && fPipe->Committed() < fHeight) fPipe->CommitRow();
}

void TDominantColorSink::Abandon() {
  // The pipe first: its worker uses the counters.
  fPipe.reset();
  fCounter24.reset();
  fHelperCounter24.reset();
  fCounter1 = TDominantColorCounter1{};
  fCounterTables.Reset();
  fHelperCounterTables.Reset();
  fWidth = 0;
  fHeight = 0;
  fRowBytes = 0;
}

void TDominantColorSink::UseMemoryBudget(TMemoryBudget* budget) {
  fBudget = budget;
  // Clearing the budget also lets go of what the counter tables and the pipe hold against the old
  // one.
  if (budget != nullptr) return;
  fCounterTables.Reset();
  fHelperCounterTables.Reset();
  if (fPipe) fPipe->ReleaseBudget();
}

void TDominantColorSink::CountRows(const uint8_t* rows, int count, int64_t firstRow) {
  if (!fCounter24) {
    for (int r = 0; r < count; ++r, rows += fRowBytes) fCounter1.AddRow(rows, fWidth);
    return;
  }
  CountBatch(*fCounter24, rows, count, firstRow);
}

void TDominantColorSink::CountBatch(TDominantColorCounter24& counter, const uint8_t* rows,
                                    int count, int64_t firstRow) const {
  counter.StartBatch(static_cast<uint64_t>(firstRow));
  for (int r = 0; r < count; ++r, rows += fRowBytes) counter.AddRow(rows, fWidth);
}

std::optional<TColorCount> TDominantColorSink::Finish() {
  if (!HasBegun()) return std::nullopt;
  // A spilled count or a tie list that could not grow fails the count.
  if (!fPipe->Finish()) return std::nullopt;
  // Rows the reader never delivered are black, as in a bitmap nobody wrote.
  const auto missing = static_cast<uint64_t>(fHeight - fPipe->Committed());
  try {
    if (fCounter24) {
      const uint8_t black[3] = {0, 0, 0};
      // The black rows come after every delivered row, so they form a batch starting at the
      // committed row count, which keeps the merge's first-met order right.
      fCounter24->StartBatch(static_cast<uint64_t>(fPipe->Committed()));
      fCounter24->AddRepeated(black, missing * static_cast<uint64_t>(fWidth));
    } else {
      fCounter1.AddZeroRows(missing, fWidth);
    }
  } catch (...) {
    return std::nullopt;
  }
  if (!fCounter24) return fCounter1.Result();
  // When the worker counted batches, the rows are split between the two counters, and only the
  // merge gives the whole picture's result.
  if (fPipe->HelpedBatches() > 0)
    return TDominantColorCounter24::MergedResult(*fCounter24, *fHelperCounter24);
  return fCounter24->Result();
}

}  // namespace tw
