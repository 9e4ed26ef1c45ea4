#include "formats/tiff/decompress/lzw_decoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <typeinfo>
#include <vector>

#include "formats/tiff/decompress/bit_reverse.h"

namespace tw {

namespace {

constexpr int kClearCode = 256;
constexpr int kEndOfInformation = 257;
constexpr int kFirstFreeCode = 258;
constexpr int kTableSize = 4097;
// No string is longer: an entry is at most one byte longer than its prefix, an earlier entry,
// and there are only 4097 - 258 entries above the single bytes.
constexpr size_t kMaxStringLength = 4096;
// Strings up to this length have always answered First() for a cleared entry with the first
// byte they held; longer ones leave that byte as it was.
constexpr size_t kFirstKeptUpTo = 32;
// A string being defined that is longer than this is written by copying the previous one.
constexpr size_t kRepeatedFrom = 16;

// How a strip packs its codes. Today's writers put them most significant bit first and switch
// to the wider code one code early; very old writers put them least significant bit first and
// switch only when the next code no longer fits.
enum class TLZWForm { kCurrent, kOld };

// Very old strips open with Clear written least significant bit first: a first byte 0 and the
// code's ninth bit in the low bit of the second byte (today's Clear makes the first byte 0x80).
// The bytes are looked at as decoding reads them, after the bit reversal of fill order 2. A
// strip of fewer bytes holds no whole code of either form and is read as today's.
TLZWForm FormOfStrip(const uint8_t* input, size_t length, bool reversed) {
  if (length < 2) return TLZWForm::kCurrent;
  auto byteAt = [&](size_t i) { return reversed ? ReverseBits(input[i]) : input[i]; };
  return byteAt(0) == 0 && (byteAt(1) & 1) != 0 ? TLZWForm::kOld : TLZWForm::kCurrent;
}

// Today's writers: 9 bits up to next code 510, 10 from 511, 11 from 1023, 12 from 2047 on.
// Old writers: 10 bits from 512, 11 from 1024, 12 from 2048. A look-up by (next code + early
// change) / 512 costs less than counting bits.
template <TLZWForm kForm>
int CodeWidth(int nextCode) {
  static constexpr std::array<int, 9> kWidthBy512 = {9, 10, 11, 11, 12, 12, 12, 12, 12};
  constexpr int kEarlyChange = kForm == TLZWForm::kCurrent ? 1 : 0;
  return kWidthBy512[static_cast<size_t>(nextCode + kEarlyChange) / 512];
}

enum class TLZWBitOrder { kMostSignificantFirst, kLeastSignificantFirst };

template <TLZWForm kForm>
constexpr TLZWBitOrder kBitOrderOf =
    kForm == TLZWForm::kCurrent ? TLZWBitOrder::kMostSignificantFirst
                                : TLZWBitOrder::kLeastSignificantFirst;

// Reads codes through a 64-bit buffer that is topped up eight bytes at a time, so most codes
// cost a shift and no memory access. Most significant bit first, the buffer's unread bits are
// left-aligned (the next in the top bit); least significant bit first, right-aligned (the next
// in bit 0). A reader keeps one order for its whole strip. With kReversed (fill order 2) every
// byte's bits are reversed as it is loaded, before the codes are taken from it in either order.
class TLZWBitReader {
 public:
  TLZWBitReader(const uint8_t* input, size_t length) : fNext(input), fEnd(input + length) {}

  // The next code of `width` bits, or -1 when fewer bits are left (then nothing is consumed).
  template <bool kReversed, TLZWBitOrder kOrder>
  int Read(int width) {
    if (fCount < width) {
      Refill<kReversed, kOrder>();
      if (fCount < width) return -1;
    }
    int code;
    if constexpr (kOrder == TLZWBitOrder::kLeastSignificantFirst) {
      code = static_cast<int>(fBits & ((uint64_t{1} << width) - 1));
      fBits >>= width;
    } else {
      code = static_cast<int>(fBits >> (64 - width));
      fBits <<= width;
    }
    fCount -= width;
    return code;
  }

 private:
  template <bool kReversed>
  static uint64_t Byte(uint8_t value) {
    return kReversed ? ReverseBits(value) : value;
  }

  // Eight bytes as one word, the first in the top bits.
  template <bool kReversed>
  static uint64_t LoadBigEndian(const uint8_t* in) {
    uint64_t word = 0;
    if constexpr (!kReversed && std::endian::native == std::endian::little) {
      std::memcpy(&word, in, sizeof word);  // one load and one byte swap
      word = __builtin_bswap64(word);
    } else {
      for (int i = 0; i < 8; ++i) word = (word << 8) | Byte<kReversed>(in[i]);
    }
    return word;
  }

  // Eight bytes as one word, the first in the low bits.
  template <bool kReversed>
  static uint64_t LoadLittleEndian(const uint8_t* in) {
    uint64_t word = 0;
    if constexpr (!kReversed && std::endian::native == std::endian::little) {
      std::memcpy(&word, in, sizeof word);
    } else {
      for (int i = 8; i-- > 0;) word = (word << 8) | Byte<kReversed>(in[i]);
    }
    return word;
  }

  // Brings the buffer to at least 56 bits, or to every bit left in the input. Bits beyond the
  // counted ones are zero or already the input's next bits, so OR-ing those bits in again is
  // harmless: that lets the fast path load eight bytes but count only the whole bytes that fit.
  template <bool kReversed, TLZWBitOrder kOrder>
  void Refill() {
    constexpr bool kLowFirst = kOrder == TLZWBitOrder::kLeastSignificantFirst;
    if (fEnd - fNext >= 8) {
      if constexpr (kLowFirst)
        fBits |= LoadLittleEndian<kReversed>(fNext) << fCount;
      else
        fBits |= LoadBigEndian<kReversed>(fNext) >> fCount;
      // Takes the whole bytes that fit below bit 64: 7 - fCount / 8 of them, which brings the
      // count to 56 plus the bits over a whole byte (fCount % 8). With fCount below 64 its
      // whole-byte part lies inside 56's bits, so OR-ing 56 in gives that same count.
      fNext += (63 - fCount) / 8;
      fCount |= 56;
      return;
    }
    while (fCount <= 56 && fNext < fEnd) {
      const uint64_t byte = Byte<kReversed>(*fNext++);
      fBits |= kLowFirst ? byte << fCount : byte << (56 - fCount);
      fCount += 8;
    }
  }

  const uint8_t* fNext;  // unowned: the first byte of the strip not yet in the buffer
  const uint8_t* fEnd;   // the end of the strip
  uint64_t fBits = 0;    // unread bits, aligned as the bit order has them
  int fCount = 0;        // how many bits of fBits are unread
};

// One string of the table as its prefix's code plus one byte: adding an entry costs the same
// whatever its length. The first byte is kept too, so that strings of one or two bytes (most
// of them in data that hardly compresses) are written without walking the prefixes.
struct TLZWEntry {
  uint16_t prefix = 0;  // the code of all but the last byte (length > 1)
  uint16_t length = 0;  // 0 only for Clear and End of Information, which hold no string
  uint8_t first = 0;
  // What First() gives once the entry is cleared: the first byte of the last string of up to
  // kFirstKeptUpTo bytes it held (0 if none).
  uint8_t clearedFirst = 0;
  // Not next to `first`: GCC merged the two byte stores into one built in a partial register,
  // and reloading a spilled half of it stalled every code (noisy data took nearly twice as
  // long).
  uint8_t last = 0;
  uint8_t unused = 0;  // pads the entry to eight bytes: indexed by a shift, loaded as one word
};

// The string table: entries 0 to 255 hold their single byte, entries from 258 up to the next
// code hold the strings added since the last Clear. A Clear only lowers the next code: the
// entries at and above it are cleared, whatever they still contain, which keeps Clear cheap.
class TLZWTable {
 public:
  TLZWTable() {
    for (int i = 0; i < 256; ++i) {
      const auto byte = static_cast<uint8_t>(i);
      fEntries[static_cast<size_t>(i)] = TLZWEntry{0, 1, byte, byte, byte, 0};
    }
  }

  const TLZWEntry& Entry(int code) const { return fEntries[static_cast<size_t>(code)]; }

  // The first byte of code's string, or of the last short string a cleared entry held.
  uint8_t First(int code, int nextCode) const {
    const TLZWEntry& entry = fEntries[static_cast<size_t>(code)];
    return code < nextCode ? entry.first : entry.clearedFirst;
  }

  // Sets entry `code` (the next code) to string(prefixCode) + last. A prefix at or above it is
  // a stale previous code naming a cleared entry, perhaps this very one: it holds no bytes, and
  // the entry is then `last` alone.
  void Add(int code, int prefixCode, uint8_t last) {
    const TLZWEntry prefix = fEntries[static_cast<size_t>(prefixCode)];
    const bool held = prefixCode < code;
    TLZWEntry& entry = fEntries[static_cast<size_t>(code)];
    entry.prefix = static_cast<uint16_t>(prefixCode);
    entry.length = static_cast<uint16_t>(held ? prefix.length + 1 : 1);
    entry.first = held ? prefix.first : last;
    entry.last = last;
    if (entry.length <= kFirstKeptUpTo) entry.clearedFirst = entry.first;
  }

  // Writes the string of a held entry at out; returns the end of what it wrote.
  uint8_t* Write(uint8_t* out, const TLZWEntry& entry) const {
    // Read before writing: a byte written could otherwise alias the entry.
    const size_t length = entry.length;
    const uint8_t first = entry.first;
    const uint8_t last = entry.last;
    size_t prefix = entry.prefix;
    out[0] = first;
    out[length - 1] = last;
    // The bytes between come from the prefixes, each exactly one byte shorter, last to first.
    for (size_t i = length - 1; i-- > 1;) {
      const TLZWEntry& shorter = fEntries[prefix];
      out[i] = shorter.last;
      prefix = shorter.prefix;
    }
    return out + length;
  }

 private:
  std::array<TLZWEntry, kTableSize> fEntries{};
};

class TLZWState final : public TLZWStateBase {
 public:
  TLZWState(const uint8_t* input, size_t inputLength, int lineSize, int fillOrder)
      : fReader(input, inputLength),
        fReversed(fillOrder == 2),
        fForm(FormOfStrip(input, inputLength, fReversed)),
        fLineSize(static_cast<size_t>(lineSize)),
        // A row, one more string that overruns it, and as much again for rows to be handed
        // out in place before the carried bytes need moving.
        fOutput(fLineSize + 2 * kMaxStringLength) {}

  // Decodes the next row; nullptr when the code stream is impossible.
  const uint8_t* NextRow();

 private:
  // Ensures room for the rest of the row plus one string after it, moving the bytes decoded
  // beyond the previous rows to the buffer's start when the end is near.
  void MakeRoom();
  // Decodes codes into out until it reaches rowEnd or the codes end the row. Returns the end
  // of the decoded bytes, or nullptr when the stream is impossible.
  template <bool kReversed, TLZWForm kForm>
  uint8_t* DecodeCodes(uint8_t* out, const uint8_t* rowEnd);
  template <bool kReversed>
  uint8_t* DecodeCodesOfForm(uint8_t* out, const uint8_t* rowEnd) {
    return fForm == TLZWForm::kCurrent ? DecodeCodes<kReversed, TLZWForm::kCurrent>(out, rowEnd)
                                       : DecodeCodes<kReversed, TLZWForm::kOld>(out, rowEnd);
  }

  TLZWBitReader fReader;
  bool fReversed;
  TLZWForm fForm;  // chosen once for the strip
  size_t fLineSize;
  std::vector<uint8_t> fOutput;
  size_t fRowStart = 0;   // the next row's first byte
  size_t fOutputEnd = 0;  // the end of the decoded bytes (never before fRowStart)
  // Where DecodeCodes started writing: once it has written a string, the previous code's
  // string ends at its output position. (A member, not a local: the loop is short of
  // registers, and only a rare case reads it.)
  const uint8_t* fCallStart = nullptr;
  int fPreviousCode = -1;
  int fNextCode = kFirstFreeCode;
  bool fError = false;
  TLZWTable fTable;
};

void TLZWState::MakeRoom() {
  if (fRowStart + fLineSize + kMaxStringLength <= fOutput.size()) return;
  std::memmove(fOutput.data(), fOutput.data() + fRowStart, fOutputEnd - fRowStart);
  fOutputEnd -= fRowStart;
  fRowStart = 0;
}

// Writes again the `length` bytes just before out, then their first byte; returns the end.
uint8_t* RepeatWithFirstByte(uint8_t* out, size_t length) {
  std::memcpy(out, out - length, length);
  out[length] = out[0];
  return out + length + 1;
}

// Works on local copies of the reader and counters: the bytes written through `out` could
// otherwise alias them and force a reload after every store.
template <bool kReversed, TLZWForm kForm>
uint8_t* TLZWState::DecodeCodes(uint8_t* out, const uint8_t* rowEnd) {
  TLZWBitReader reader = fReader;
  int nextCode = fNextCode;
  int previous = fPreviousCode;
  bool impossible = false;
  fCallStart = out;

  while (out < rowEnd) {
    int code = reader.Read<kReversed, kBitOrderOf<kForm>>(CodeWidth<kForm>(nextCode));
    if (code < 0) break;

    // The usual case: a held string following another adds previous + its first byte.
    const TLZWEntry& entry = fTable.Entry(code);
    if (code < nextCode && previous >= 0 && entry.length != 0) {
      if (nextCode >= kTableSize) {
        impossible = true;
        break;
      }
      out = fTable.Write(out, entry);
      fTable.Add(nextCode++, previous, entry.first);
      previous = code;
      continue;
    }

    if (code == kClearCode) {
      nextCode = kFirstFreeCode;
      do  // repeated Clears change nothing
        code = reader.Read<kReversed, kBitOrderOf<kForm>>(CodeWidth<kForm>(nextCode));
      while (code == kClearCode);
      if (code < 0 || code == kEndOfInformation) break;
      if (code >= nextCode) {
        impossible = true;
        break;
      }
      out = fTable.Write(out, fTable.Entry(code));
      previous = code;
      continue;
    }
    if (code == kEndOfInformation) break;
    if (previous < 0) {
      // A stream that does not open with Clear: its first code has no predecessor and adds
      // no entry, as an encoder that skipped the Clear would have it.
      if (code >= 256) break;
      out = fTable.Write(out, fTable.Entry(code));
      previous = code;
      continue;
    }
    if (code != nextCode) break;  // a code beyond the table ends the row quietly

    // The string being defined: previous + its own first byte. (Twelve-bit codes cannot name
    // the table's last entry, so this guard only keeps the table's bounds obvious.)
    if (nextCode >= kTableSize) {
      impossible = true;
      break;
    }
    fTable.Add(nextCode, previous, fTable.First(previous, nextCode));
    ++nextCode;
    const TLZWEntry& defined = fTable.Entry(code);
    // Runs of one value come as such codes, each string one byte longer than the last. When
    // the previous string was just written (and held: the new one is then longer than one
    // byte), copying it beats walking the prefixes, if it is long enough to pay for the call.
    if (out != fCallStart && defined.length > kRepeatedFrom)
      out = RepeatWithFirstByte(out, defined.length - 1u);
    else
      out = fTable.Write(out, defined);
    previous = code;
  }

  fReader = reader;
  fNextCode = nextCode;
  fPreviousCode = previous;
  return impossible ? nullptr : out;
}

const uint8_t* TLZWState::NextRow() {
  if (fError) return nullptr;
  // Bytes decoded beyond the previous row start this one; they may already fill it.
  if (fOutputEnd - fRowStart < fLineSize) {
    MakeRoom();
    uint8_t* const rowEnd = fOutput.data() + fRowStart + fLineSize;
    uint8_t* const decodedFrom = fOutput.data() + fOutputEnd;
    uint8_t* out = fReversed ? DecodeCodesOfForm<true>(decodedFrom, rowEnd)
                             : DecodeCodesOfForm<false>(decodedFrom, rowEnd);
    if (out == nullptr) {
      fError = true;
      return nullptr;
    }
    // A row the data does not complete reads as zeros past what was decoded.
    if (out < rowEnd) {
      std::fill(out, rowEnd, uint8_t{0});
      out = rowEnd;
    }
    fOutputEnd = static_cast<size_t>(out - fOutput.data());
  }
  const uint8_t* row = fOutput.data() + fRowStart;
  fRowStart += fLineSize;
  return row;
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
  // A state some other decoder left behind is refused. Comparing the exact type (the class is
  // final) costs far less than a dynamic_cast, which showed with rows of a few bytes.
  TLZWStateBase& base = *state;
  if (typeid(base) != typeid(TLZWState)) return nullptr;
  return static_cast<TLZWState&>(base).NextRow();
}

TTIFFLZWDecompFunc DefTIFF_LZWDECOMPFUNC = TIFFLZWDecompress;

}  // namespace tw
