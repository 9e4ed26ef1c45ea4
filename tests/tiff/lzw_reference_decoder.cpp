#include "tests/tiff/lzw_reference_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "formats/tiff/decompress/bit_reverse.h"

namespace tw::test::reference {

namespace {

constexpr int kClearCode = 256;
constexpr int kEndOfInformation = 257;
constexpr int kFirstFreeCode = 258;
constexpr int kTableSize = 4097;
constexpr size_t kOutputGrowth = 1024;
// Strings up to this length have always answered First() for a cleared entry with the first
// byte they held; longer ones leave that byte as it was.
constexpr size_t kFirstKeptUpTo = 32;

// One string of the table as its prefix's code plus one byte: adding an entry costs the same
// whatever its length, and the string is written out by walking the prefixes backwards.
struct TLZWEntry {
  uint16_t prefix = 0;  // the code of all but the last byte (length > 1)
  uint16_t length = 0;  // 0: no string (cleared, or Clear and End of Information)
  uint8_t last = 0;     // the string's last byte
  uint8_t first = 0;    // the string's first byte
  uint8_t cleared = 0;  // what First() gives once the entry is cleared

  uint8_t First() const { return length > 0 ? first : cleared; }
};

class TLZWState final : public TLZWStateBase {
 public:
  TLZWState(const uint8_t* input, size_t inputLength, int lineSize, int fillOrder)
      : fInput(input),
        fInputLength(inputLength),
        fLineSize(static_cast<size_t>(lineSize)),
        fFillOrder(fillOrder),
        fOutput(fLineSize + 1),
        fTable(kTableSize) {
    // Very old writers: a first byte 0 and the low bit of the second set (Clear, least
    // significant bit first).
    fOldForm = fInputLength >= 2 && InputByte(0) == 0 && (InputByte(1) & 1) != 0;
    for (int i = 0; i < 256; ++i) {
      TLZWEntry& entry = fTable[static_cast<size_t>(i)];
      entry.length = 1;
      entry.last = entry.first = entry.cleared = static_cast<uint8_t>(i);
    }
  }

  // Decodes the next row; nullptr when the code stream is impossible.
  const uint8_t* NextRow();

 private:
  // The next code, or -1 when the strip's bits are used up.
  int ReadCode();
  uint8_t InputByte(size_t index) const {
    if (index >= fInputLength) return 0;
    return fFillOrder == 2 ? ReverseBits(fInput[index]) : fInput[index];
  }
  void ResetTable();
  // Room for length more bytes after fOutputCount.
  void Reserve(size_t length);
  void AppendEntry(int code);
  // Adds string(prefixCode) + lastByte as the next entry; false when the table is full.
  bool AddEntry(int prefixCode, uint8_t lastByte);

  const uint8_t* fInput;  // unowned: the strip's bytes
  size_t fInputLength;
  size_t fLineSize;
  int fFillOrder;
  bool fOldForm = false;  // codes least significant bit first, widened without the early change
  std::vector<uint8_t> fOutput;
  size_t fOutputCount = 0;
  uint64_t fBitPos = 0;
  int fCodeWidth = 9;
  int fPreviousCode = -1;
  int fNextCode = kFirstFreeCode;
  bool fError = false;
  std::vector<TLZWEntry> fTable;
};

int TLZWState::ReadCode() {
  if (fBitPos + static_cast<uint64_t>(fCodeWidth) > static_cast<uint64_t>(fInputLength) * 8)
    return -1;
  const size_t first = static_cast<size_t>(fBitPos / 8);
  if (fOldForm) {
    uint32_t word = 0;
    for (size_t i = 4; i-- > 0;) word = (word << 8) | InputByte(first + i);
    word >>= fBitPos % 8;
    fBitPos += static_cast<uint64_t>(fCodeWidth);
    return static_cast<int>(word & ((uint32_t{1} << fCodeWidth) - 1));
  }
  uint32_t word = 0;
  if (fFillOrder != 2 && first + 4 <= fInputLength) {
    const uint8_t* in = fInput + first;
    word = (uint32_t{in[0]} << 24) | (uint32_t{in[1]} << 16) | (uint32_t{in[2]} << 8) | in[3];
  } else {
    for (size_t i = 0; i < 4; ++i) word = (word << 8) | InputByte(first + i);
  }
  word <<= fBitPos % 8;
  fBitPos += static_cast<uint64_t>(fCodeWidth);
  return static_cast<int>(word >> (32 - fCodeWidth));
}

void TLZWState::ResetTable() {
  for (size_t i = kFirstFreeCode; i < fTable.size(); ++i) fTable[i].length = 0;
  fNextCode = kFirstFreeCode;
  fCodeWidth = 9;
}

void TLZWState::Reserve(size_t length) {
  if (fOutputCount + length > fOutput.size()) {
    const size_t needed = fOutputCount + length - fOutput.size();
    const size_t steps = (needed + kOutputGrowth - 1) / kOutputGrowth;
    fOutput.resize(fOutput.size() + steps * kOutputGrowth);
  }
}

void TLZWState::AppendEntry(int code) {
  const size_t length = fTable[static_cast<size_t>(code)].length;
  Reserve(length);
  // Last byte first: each step back goes to the prefix, which is exactly one byte shorter.
  uint8_t* out = fOutput.data() + fOutputCount + length;
  size_t at = static_cast<size_t>(code);
  for (size_t left = length; left > 0; --left) {
    const TLZWEntry& entry = fTable[at];
    *--out = entry.last;
    at = entry.prefix;
  }
  fOutputCount += length;
}

bool TLZWState::AddEntry(int prefixCode, uint8_t lastByte) {
  if (fNextCode >= kTableSize) {
    fError = true;
    return false;
  }
  // Copied first: a stale previous code may name the very entry being written.
  const TLZWEntry prefix = fTable[static_cast<size_t>(prefixCode)];
  TLZWEntry& entry = fTable[static_cast<size_t>(fNextCode)];
  // A cleared prefix (a stale previous code) holds no bytes: the entry is lastByte alone.
  entry.length = static_cast<uint16_t>(prefix.length + 1);
  entry.prefix = static_cast<uint16_t>(prefixCode);
  entry.last = lastByte;
  entry.first = prefix.length > 0 ? prefix.first : lastByte;
  if (entry.length <= kFirstKeptUpTo) entry.cleared = entry.first;
  ++fNextCode;
  // Today's writers switch to the wider code one code early, very old ones when the next code
  // no longer fits.
  const int earlyChange = fOldForm ? 0 : 1;
  if (fNextCode == 512 - earlyChange)
    fCodeWidth = 10;
  else if (fNextCode == 1024 - earlyChange)
    fCodeWidth = 11;
  else if (fNextCode == 2048 - earlyChange)
    fCodeWidth = 12;
  return true;
}

const uint8_t* TLZWState::NextRow() {
  if (fError) return nullptr;
  // Bytes decoded beyond the previous row start this one.
  if (fOutputCount > fLineSize) {
    std::memmove(fOutput.data(), fOutput.data() + fLineSize, fOutputCount - fLineSize);
    fOutputCount -= fLineSize;
  } else {
    fOutputCount = 0;
  }

  while (fOutputCount < fLineSize) {
    int code = ReadCode();
    if (code < 0 || code == kEndOfInformation) break;
    if (code == kClearCode) {
      ResetTable();
      do code = ReadCode();  // repeated Clears change nothing
      while (code == kClearCode);
      if (code < 0 || code == kEndOfInformation) break;
      if (code >= fNextCode) {
        fError = true;
        return nullptr;
      }
      AppendEntry(code);
      fPreviousCode = code;
      continue;
    }
    if (fPreviousCode < 0) {
      // A stream that does not open with Clear: its first code has no predecessor and adds
      // no entry, as an encoder that skipped the Clear would have it.
      if (code >= 256) break;
      AppendEntry(code);
      fPreviousCode = code;
      continue;
    }
    if (code < fNextCode && fTable[static_cast<size_t>(code)].length > 0) {
      AppendEntry(code);
      if (!AddEntry(fPreviousCode, fTable[static_cast<size_t>(code)].First())) return nullptr;
    } else if (code == fNextCode) {
      if (!AddEntry(fPreviousCode, fTable[static_cast<size_t>(fPreviousCode)].First()))
        return nullptr;
      AppendEntry(code);
    } else {
      break;  // a code beyond the table ends the row quietly
    }
    fPreviousCode = code;
  }

  // A row the data does not complete reads as zeros past what was decoded.
  if (fOutputCount < fLineSize) {
    std::fill(fOutput.begin() + static_cast<std::ptrdiff_t>(fOutputCount),
              fOutput.begin() + static_cast<std::ptrdiff_t>(fLineSize), uint8_t{0});
  }
  return fOutput.data();
}

}  // namespace

const uint8_t* TIFFLZWDecompress(const uint8_t* compBuf, size_t compLength, int lineSize,
                                 std::unique_ptr<TLZWStateBase>& state, int fillOrder) {
  if (compBuf == nullptr) {
    state.reset();
    return nullptr;
  }
  if (!state) {
    if (lineSize <= 0) return nullptr;
    state = std::make_unique<TLZWState>(compBuf, compLength, lineSize, fillOrder);
  }
  auto* lzw = dynamic_cast<TLZWState*>(state.get());
  if (lzw == nullptr) return nullptr;
  return lzw->NextRow();
}

}  // namespace tw::test::reference
