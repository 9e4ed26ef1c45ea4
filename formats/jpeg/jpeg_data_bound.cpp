#include "formats/jpeg/jpeg_data_bound.h"

#include <algorithm>

#include "formats/jpeg/jpeg_size_guard.h"

namespace tw {
namespace {

uint64_t DivUp(uint64_t a, uint64_t b) {
  return (a + b - 1) / b;
}

// The block grid the decoder lays over the frame: whole MCUs for interleaved scans, and per
// component the blocks its samples cover, for scans of that component alone.
class TBlockGrid {
 public:
  explicit TBlockGrid(const TJpegFrame& frame) : fFrame(frame) {
    for (const TJpegFrameComponent& c : frame.Components) {
      fHMax = std::max(fHMax, c.H);
      fVMax = std::max(fVMax, c.V);
    }
  }
  uint64_t WidthInBlocks(const TJpegFrameComponent& c) const {
    return DivUp(uint64_t{fFrame.Width} * static_cast<uint64_t>(c.H),
                 8 * static_cast<uint64_t>(fHMax));
  }
  uint64_t HeightInBlocks(const TJpegFrameComponent& c) const {
    return DivUp(uint64_t{fFrame.Height} * static_cast<uint64_t>(c.V),
                 8 * static_cast<uint64_t>(fVMax));
  }
  uint64_t Blocks(const TJpegFrameComponent& c) const {
    return WidthInBlocks(c) * HeightInBlocks(c);
  }
  uint64_t Mcus() const {
    return DivUp(fFrame.Width, 8 * static_cast<uint64_t>(fHMax)) *
           DivUp(fFrame.Height, 8 * static_cast<uint64_t>(fVMax));
  }
  uint64_t FrameBlocks() const {
    uint64_t blocks = 0;
    for (const TJpegFrameComponent& c : fFrame.Components) blocks += Blocks(c);
    return blocks;
  }

 private:
  const TJpegFrame& fFrame;
  int fHMax = 1;
  int fVMax = 1;
};

// The frame's components a scan covers (ids the frame lacks are left out: the decoder
// refuses such a scan anyway).
std::vector<const TJpegFrameComponent*> ScanComponents(const TJpegFrame& frame,
                                                       const TJpegScan& scan) {
  std::vector<const TJpegFrameComponent*> found;
  for (const int id : scan.ComponentIds)
    for (const TJpegFrameComponent& c : frame.Components)
      if (c.Id == id) {
        found.push_back(&c);
        break;
      }
  return found;
}

// The blocks a scan sweeps: whole MCUs when it interleaves components.
uint64_t ScanBlocks(const TBlockGrid& grid,
                    const std::vector<const TJpegFrameComponent*>& covered) {
  if (covered.size() == 1) return grid.Blocks(*covered[0]);
  uint64_t perMcu = 0;
  for (const TJpegFrameComponent* c : covered) perMcu += static_cast<uint64_t>(c->H * c->V);
  return grid.Mcus() * perMcu;
}

// A scan that codes every coefficient of its blocks for the first time: each block needs at
// least one Huffman code for its DC value (a code is at least 1 bit) and, in a sequential
// scan, one more for its end of block.
bool IsFirstPass(const TJpegFrame& frame, const TJpegScan& scan) {
  return !frame.Progressive || (scan.SpectralStart == 0 && scan.ApproxHigh == 0);
}
uint64_t FirstPassBitsPerBlock(const TJpegFrame& frame) {
  return frame.Progressive ? 1 : 2;
}

// The most blocks a scan's data can code. AC scans of a progressive file can pass over up to
// 32767 blocks with one end-of-block run: a code of at least 1 bit and 14 extra bits. A DC
// refinement spends exactly one bit per block.
uint64_t ScanCapacity(const TJpegFrame& frame, const TJpegScan& scan) {
  const uint64_t bits = scan.DataBytes * 8;
  if (frame.Progressive && scan.SpectralStart > 0) return bits * 32767 / 15;
  if (frame.Progressive && scan.ApproxHigh > 0) return bits;
  return bits / FirstPassBitsPerBlock(frame);
}

// Blocks of each component that the first-pass scans can code, scan by scan, each scan
// counted for no more blocks than it covers.
std::vector<uint64_t> CodedBlocks(const TJpegFrame& frame, const TBlockGrid& grid,
                                  const TJpegScanLayout& layout) {
  std::vector<uint64_t> coded(frame.Components.size(), 0);
  for (const TJpegScan& scan : layout.Scans) {
    if (!IsFirstPass(frame, scan)) continue;
    const auto covered = ScanComponents(frame, scan);
    if (covered.empty()) continue;
    uint64_t perMcu = 0;
    for (const TJpegFrameComponent* c : covered) perMcu += static_cast<uint64_t>(c->H * c->V);
    const uint64_t bits = scan.DataBytes * 8;
    const uint64_t minBits = FirstPassBitsPerBlock(frame);
    for (const TJpegFrameComponent* c : covered) {
      const uint64_t share = covered.size() == 1
                                 ? std::min(grid.Blocks(*c), bits / minBits)
                                 : std::min(grid.Mcus(), bits / (minBits * perMcu)) *
                                       static_cast<uint64_t>(c->H * c->V);
      coded[static_cast<size_t>(c - frame.Components.data())] += share;
    }
  }
  return coded;
}

}  // namespace

TJpegDataVerdict WeighJpegData(const TJpegFrame& frame, const TJpegScanLayout& layout) {
  if (layout.MoreScans || layout.Scans.size() > static_cast<size_t>(kJpegMaxScans))
    return TJpegDataVerdict::kTooManyScans;
  const TBlockGrid grid(frame);
  const uint64_t frameBlocks = grid.FrameBlocks();
  uint64_t swept = 0;
  for (const TJpegScan& scan : layout.Scans) swept += ScanBlocks(grid, ScanComponents(frame, scan));
  if (swept > std::max(kJpegFreeSweeps, kJpegMaxPasses * frameBlocks))
    return TJpegDataVerdict::kTooManyPasses;

  if (uint64_t{frame.Width} * frame.Height <= kJpegAlwaysDecodedPixels)
    return TJpegDataVerdict::kJustified;
  // An arithmetic coder spends a small fraction of a bit on a likely decision, so its data
  // bounds nothing useful here; the size guard and the scan limits bound such files.
  if (frame.Arithmetic) return TJpegDataVerdict::kJustified;
  for (const TJpegScan& scan : layout.Scans) {
    const uint64_t blocks = ScanBlocks(grid, ScanComponents(frame, scan));
    if (blocks > kJpegTruncationSlack * ScanCapacity(frame, scan))
      return TJpegDataVerdict::kScanOverclaims;
  }
  const std::vector<uint64_t> coded = CodedBlocks(frame, grid, layout);
  for (size_t i = 0; i < frame.Components.size(); ++i)
    if (grid.Blocks(frame.Components[i]) > kJpegTruncationSlack * coded[i])
      return TJpegDataVerdict::kBlocksNotCoded;
  return TJpegDataVerdict::kJustified;
}

uint64_t JpegCoefficientBytes(const TJpegFrame& frame, const TJpegScanLayout& layout) {
  const bool severalScans =
      frame.Progressive ||
      (!layout.Scans.empty() && layout.Scans.front().ComponentIds.size() < frame.Components.size());
  if (!severalScans) return 0;
  const TBlockGrid grid(frame);
  constexpr uint64_t kBlockBytes = 64 * 2;  // 64 coefficients of 16 bits
  uint64_t bytes = 0;
  for (const TJpegFrameComponent& c : frame.Components) {
    const auto h = static_cast<uint64_t>(c.H), v = static_cast<uint64_t>(c.V);
    bytes +=
        DivUp(grid.WidthInBlocks(c), h) * h * DivUp(grid.HeightInBlocks(c), v) * v * kBlockBytes;
  }
  return bytes;
}

}  // namespace tw
