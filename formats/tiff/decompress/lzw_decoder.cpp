#include "formats/tiff/decompress/lzw_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "formats/tiff/decompress/bit_reverse.h"

namespace tw {

namespace {

constexpr int kClearCode = 256;
constexpr int kEndOfInformation = 257;
constexpr int kFirstFreeCode = 258;
constexpr int kTableSize = 4097;
constexpr size_t kInlineLength = 32;
constexpr size_t kOutputGrowth = 1024;

// One string of the table. Short strings live in the entry itself so that most entries need
// no allocation of their own.
struct TLZWEntry {
  size_t length = 0;
  std::array<uint8_t, kInlineLength> inlineBytes{};
  std::vector<uint8_t> longBytes;

  const uint8_t* Bytes() const {
    return length <= kInlineLength ? inlineBytes.data() : longBytes.data();
  }
  uint8_t First() const { return Bytes()[0]; }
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
    for (int i = 0; i < 256; ++i) {
      fTable[static_cast<size_t>(i)].length = 1;
      fTable[static_cast<size_t>(i)].inlineBytes[0] = static_cast<uint8_t>(i);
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
  void Append(const uint8_t* bytes, size_t length);
  void AppendEntry(int code) {
    const TLZWEntry& entry = fTable[static_cast<size_t>(code)];
    Append(entry.Bytes(), entry.length);
  }
  // Adds string(prefixCode) + lastByte as the next entry; false when the table is full.
  bool AddEntry(int prefixCode, uint8_t lastByte);

  const uint8_t* fInput;  // unowned: the strip's bytes
  size_t fInputLength;
  size_t fLineSize;
  int fFillOrder;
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
  uint32_t word = 0;
  for (size_t i = 0; i < 4; ++i) word = (word << 8) | InputByte(first + i);
  word <<= fBitPos % 8;
  fBitPos += static_cast<uint64_t>(fCodeWidth);
  return static_cast<int>(word >> (32 - fCodeWidth));
}

void TLZWState::ResetTable() {
  for (size_t i = kFirstFreeCode; i < fTable.size(); ++i) {
    fTable[i].length = 0;
    fTable[i].longBytes = {};
  }
  fNextCode = kFirstFreeCode;
  fCodeWidth = 9;
}

void TLZWState::Append(const uint8_t* bytes, size_t length) {
  if (fOutputCount + length > fOutput.size()) {
    const size_t needed = fOutputCount + length - fOutput.size();
    const size_t steps = (needed + kOutputGrowth - 1) / kOutputGrowth;
    fOutput.resize(fOutput.size() + steps * kOutputGrowth);
  }
  std::memcpy(fOutput.data() + fOutputCount, bytes, length);
  fOutputCount += length;
}

bool TLZWState::AddEntry(int prefixCode, uint8_t lastByte) {
  if (fNextCode >= kTableSize) {
    fError = true;
    return false;
  }
  const TLZWEntry& prefix = fTable[static_cast<size_t>(prefixCode)];
  TLZWEntry& entry = fTable[static_cast<size_t>(fNextCode)];
  entry.length = prefix.length + 1;
  if (entry.length <= kInlineLength) {
    std::memcpy(entry.inlineBytes.data(), prefix.Bytes(), prefix.length);
    entry.inlineBytes[prefix.length] = lastByte;
  } else {
    entry.longBytes.assign(prefix.Bytes(), prefix.Bytes() + prefix.length);
    entry.longBytes.push_back(lastByte);
  }
  ++fNextCode;
  // Writers switch to the wider code one code early.
  if (fNextCode == 511)
    fCodeWidth = 10;
  else if (fNextCode == 1023)
    fCodeWidth = 11;
  else if (fNextCode == 2047)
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

}  // namespace tw
