/*
 * Encodes bytes as a TIFF LZW strip. EncodeLzw runs the dictionary and hands each code to
 * TLzwCodePacker, which packs it at the width a decoder of the chosen form expects. The packer
 * tracks the decoder's table growth from the codes alone, so the two widths stay in step.
 */
#include "tests/support/lzw_encoder.h"

#include <unordered_map>

namespace tw::test {

namespace {

constexpr int kClear = 256;
constexpr int kEndOfInformation = 257;
constexpr int kFirstFree = 258;

// Packs codes in the form's bit order, at the width the decoder will read each one: the
// decoder's next code lags the encoder's by one, as its first code after a Clear adds nothing.
class TLzwCodePacker {
 public:
  explicit TLzwCodePacker(bool oldForm) : fOldForm(oldForm) {}

  void Put(int code) {
    // The width comes from the decoder's state before it adds this code to its table.
    const int width = Width();
    if (fOldForm) {
      fBits |= static_cast<uint64_t>(code) << fCount;
      fCount += width;
      for (; fCount >= 8; fCount -= 8, fBits >>= 8) fBytes.push_back(static_cast<uint8_t>(fBits));
    } else {
      fBits = (fBits << width) | static_cast<uint64_t>(code);
      fCount += width;
      for (; fCount >= 8; fCount -= 8)
        fBytes.push_back(static_cast<uint8_t>(fBits >> (fCount - 8)));
    }
    Follow(code);
  }

  std::vector<uint8_t> Finish() {
    if (fCount > 0)
      fBytes.push_back(static_cast<uint8_t>(fOldForm ? fBits : fBits << (8 - fCount)));
    fCount = 0;
    return fBytes;
  }

 private:
  int Width() const {
    const int early = fOldForm ? 0 : 1;
    // The new form widens one code early: at fDecoderNext 511 it already writes 10 bits, while the
    // old form waits for 512.
    return fDecoderNext + early < 512    ? 9
           : fDecoderNext + early < 1024 ? 10
           : fDecoderNext + early < 2048 ? 11
                                         : 12;
  }

  void Follow(int code) {
    if (code == kClear) {
      fDecoderNext = kFirstFree;
      fHasPrevious = false;
    } else if (code != kEndOfInformation) {
      if (fHasPrevious) ++fDecoderNext;
      fHasPrevious = true;
    }
  }

  bool fOldForm;
  std::vector<uint8_t> fBytes;
  uint64_t fBits = 0;
  int fCount = 0;
  int fDecoderNext = kFirstFree;
  bool fHasPrevious = false;
};

}  // namespace

std::vector<uint8_t> EncodeLzw(const std::vector<uint8_t>& bytes, const TLzwEncoding& how) {
  TLzwCodePacker packer(how.oldForm);
  std::unordered_map<uint32_t, int> table;  // (prefix code << 8 | byte) -> code
  int nextCode = kFirstFree;
  if (how.leadingClear) packer.Put(kClear);
  int current = -1;
  for (uint8_t byte : bytes) {
    if (current < 0) {
      current = byte;
      continue;
    }
    // Prefix codes stay below 4096, so prefix and byte fit in one key.
    const uint32_t key = (static_cast<uint32_t>(current) << 8) | byte;
    if (const auto found = table.find(key); found != table.end()) {
      current = found->second;
      continue;
    }
    packer.Put(current);
    if (nextCode < how.clearAt) {
      table.emplace(key, nextCode++);
    } else {
      // At clearAt no entry is added: with clearAt 259 the first new pair takes code 258 and the
      // next one writes Clear.
      packer.Put(kClear);
      table.clear();
      nextCode = kFirstFree;
    }
    current = byte;
  }
  // Empty input writes no data code, only the Clear and end markers that were asked for.
  if (current >= 0) packer.Put(current);
  if (how.endOfInformation) packer.Put(kEndOfInformation);
  return packer.Finish();
}

}  // namespace tw::test
