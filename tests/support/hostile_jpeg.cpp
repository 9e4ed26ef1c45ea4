/*
 * Builds JPEG files byte by byte. Header writes the start marker, one quantization table of all
 * ones, the frame and two Huffman tables with one one-bit code each. PutScanHeader writes each
 * scan's header, and the makers then append raw coded bytes and the end marker. TBitWriter packs
 * the AC scans' bits. BlocksOf counts 8 x 8 blocks, and FullDcBytes and BaselineDataBytes size the
 * coded data from that count.
 */
#include "support/hostile_jpeg.h"

#include <initializer_list>

namespace tw::test {
namespace {

using TBytes = std::vector<uint8_t>;

void Put16(TBytes& out, int value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

void PutSegment(TBytes& out, uint8_t code, const TBytes& payload) {
  out.push_back(0xFF);
  out.push_back(code);
  // The length counts its own two bytes, so the quantization payload of 65 bytes is written as 67.
  Put16(out, static_cast<int>(payload.size()) + 2);
  out.insert(out.end(), payload.begin(), payload.end());
}

// Entropy-coded bits, most significant first, with a zero byte stuffed after each 0xFF.
class TBitWriter {
 public:
  explicit TBitWriter(TBytes& out) : fOut(out) {}
  void Put(uint32_t bits, int count) {
    for (int i = count - 1; i >= 0; --i) {
      fByte = static_cast<uint8_t>((fByte << 1) | ((bits >> i) & 1));
      if (++fCount == 8) Emit();
    }
  }
  // Pads the last byte with one bits, as encoders do.
  void Flush() {
    while (fCount != 0) Put(1, 1);
  }

 private:
  void Emit() {
    fOut.push_back(fByte);
    // Inside coded data a 0xFF would read as a marker, so a zero byte follows it.
    if (fByte == 0xFF) fOut.push_back(0x00);
    fByte = 0;
    fCount = 0;
  }
  TBytes& fOut;
  uint8_t fByte = 0;
  int fCount = 0;
};

TBytes Header(const THostileProgressiveJpeg& spec, uint8_t frameCode) {
  TBytes out = {0xFF, 0xD8};
  TBytes quant = {0x00};
  quant.insert(quant.end(), 64, 1);
  PutSegment(out, 0xDB, quant);
  TBytes frame = {8};
  Put16(frame, spec.Height);
  Put16(frame, spec.Width);
  frame.push_back(static_cast<uint8_t>(spec.Components));
  for (int c = 1; c <= spec.Components; ++c)
    for (const int byte : {c, 0x11, 0}) frame.push_back(static_cast<uint8_t>(byte));
  PutSegment(out, frameCode, frame);
  // One code of one bit in each table: DC difference category 0, and the AC symbol for the
  // longest end-of-block run (14 extra bits).
  TBytes tables = {0x00, 1};
  // With no codes of length 2 to 16, the single symbol gets the one-bit code 0.
  tables.insert(tables.end(), 15, 0);
  tables.push_back(0x00);
  tables.push_back(0x10);
  tables.push_back(1);
  tables.insert(tables.end(), 15, 0);
  tables.push_back(0xE0);
  PutSegment(out, 0xC4, tables);
  return out;
}

void PutScanHeader(TBytes& out, const std::vector<int>& components, int ss, int se) {
  TBytes scan = {static_cast<uint8_t>(components.size())};
  for (const int c : components) {
    scan.push_back(static_cast<uint8_t>(c));
    // Every component in the scan uses DC table 0 and AC table 0.
    scan.push_back(0x00);
  }
  scan.push_back(static_cast<uint8_t>(ss));
  scan.push_back(static_cast<uint8_t>(se));
  // Successive approximation is 0, so each scan is a first pass.
  scan.push_back(0x00);
  PutSegment(out, 0xDA, scan);
}

uint64_t BlocksOf(int width, int height) {
  // Each side is rounded up to whole blocks: 1024 x 768 gives 128 x 96 = 12288.
  return static_cast<uint64_t>((width + 7) / 8) * static_cast<uint64_t>((height + 7) / 8);
}

}  // namespace

size_t FullDcBytes(int width, int height, int components) {
  // One bit per block and component, rounded up to bytes: 12288 blocks of one component need 1536
  // bytes.
  return static_cast<size_t>((BlocksOf(width, height) * static_cast<uint64_t>(components) + 7) / 8);
}

TBytes MakeHostileProgressiveJpeg(const THostileProgressiveJpeg& spec) {
  TBytes out = Header(spec, 0xC2);
  std::vector<int> all;
  for (int c = 1; c <= spec.Components; ++c) all.push_back(c);
  PutScanHeader(out, all, 0, 0);
  out.insert(out.end(), spec.DcBytes, 0x00);  // every bit a one-bit code: difference 0
  const uint64_t blocks = BlocksOf(spec.Width, spec.Height);
  for (int s = 0; s < spec.AcScans; ++s) {
    // Components take turns: with three components, scans 0, 1, 2, 3 cover components 1, 2, 3, 1.
    PutScanHeader(out, {1 + s % spec.Components}, 1, 63);
    TBitWriter bits(out);
    constexpr uint64_t kLongestRun = 32767;
    // Each run covers 32767 blocks, so 65500 x 7800 (7,983,300 blocks) takes 244 runs per scan.
    for (uint64_t covered = 0; covered < blocks; covered += kLongestRun) {
      bits.Put(0, 1);        // the end-of-block run symbol
      bits.Put(0x3FFF, 14);  // run = 16384 + 16383
    }
    bits.Flush();
  }
  out.push_back(0xFF);
  out.push_back(0xD9);
  return out;
}

TBytes EobRunFloodJpeg() {
  THostileProgressiveJpeg spec{65500, 7800, 3, 0, 9};
  // The first build has no DC data, so the difference to 2^20 makes the second build exactly 1
  // MiB.
  spec.DcBytes = (1u << 20) - MakeHostileProgressiveJpeg(spec).size();
  return MakeHostileProgressiveJpeg(spec);
}

TBytes ManySweepsJpeg() {
  return MakeHostileProgressiveJpeg({65500, 4000, 1, FullDcBytes(65500, 4000, 1), 498});
}

TBytes ScanPileJpeg() {
  // 2999 AC scans plus the DC scan give 3000 scans.
  return MakeHostileProgressiveJpeg({1024, 768, 1, FullDcBytes(1024, 768, 1), 2999});
}

TBytes MakeHostileBaselineJpeg(int width, int height, int components, size_t dataBytes) {
  TBytes out = Header({width, height, components, 0, 0}, 0xC0);
  std::vector<int> all;
  for (int c = 1; c <= components; ++c) all.push_back(c);
  PutScanHeader(out, all, 0, 63);
  // The coded data is all zero bits, each one the one-bit code.
  out.insert(out.end(), dataBytes, 0x00);
  out.push_back(0xFF);
  out.push_back(0xD9);
  return out;
}

size_t BaselineDataBytes(int width, int height, int components) {
  // Four blocks per byte, rounded up: 12288 blocks need 3072 bytes.
  return static_cast<size_t>((BlocksOf(width, height) * static_cast<uint64_t>(components) + 3) / 4);
}

TBytes TinyHugeBaselineJpeg() {
  return MakeHostileBaselineJpeg(65500, 65500, 1, 100);
}

}  // namespace tw::test
