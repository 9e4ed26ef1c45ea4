// The fast default LZW decoder against the straightforward reference decoder, row by row and
// failure by failure, on thousands of generated strips: proper encodings of random, flat,
// gradient and run-length data, code streams of random codes (stale codes, codes beyond the
// table, repeated Clears, early End of Information, table overflow, truncation) and raw
// garbage; a share of each kind again with its bytes bit-reversed, read with fill order 2, and
// a share written in the very old form (codes least significant bit first, widened without the
// early change).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "formats/tiff/decompress/bit_reverse.h"
#include "formats/tiff/decompress/lzw_decoder.h"
#include "imageio/params.h"
#include "tests/tiff/lzw_reference_decoder.h"

namespace tw::test {
namespace {

constexpr int kClear = 256;
constexpr int kEndOfInformation = 257;
constexpr int kFirstFree = 258;
constexpr int kTableSize = 4097;

using TDecoder = const uint8_t* (*)(const uint8_t*, size_t, int, std::unique_ptr<TLZWStateBase>&,
                                    int);
// One entry per row handed out; nullopt where the decoder returned nullptr.
using TRows = std::vector<std::optional<std::string>>;

// Decodes up to `rows` rows from an exactly sized copy of the strip (so that a read past its
// end shows under the address sanitizer). After a failure, one more call must fail too.
TRows DecodeStrip(TDecoder decode, const std::vector<uint8_t>& strip, int lineSize, int rows,
                  int fillOrder) {
  auto exact = std::make_unique<uint8_t[]>(strip.size());
  std::copy(strip.begin(), strip.end(), exact.get());
  std::unique_ptr<TLZWStateBase> state;
  TRows out;
  for (int r = 0; r < rows; ++r) {
    const uint8_t* row = decode(exact.get(), strip.size(), lineSize, state, fillOrder);
    if (row == nullptr) {
      out.emplace_back();
      if (state && decode(exact.get(), strip.size(), lineSize, state, fillOrder) != nullptr)
        out.emplace_back("a row after a failure");
      break;
    }
    out.emplace_back(
        std::string(reinterpret_cast<const char*>(row), static_cast<size_t>(lineSize)));
  }
  EXPECT_EQ(decode(nullptr, 0, 0, state, fillOrder), nullptr);
  EXPECT_EQ(state, nullptr);
  return out;
}

std::string Show(const std::optional<std::string>& row) {
  if (!row) return "(failure)";
  std::string hex;
  for (size_t i = 0; i < std::min<size_t>(row->size(), 24); ++i) {
    static const char kDigits[] = "0123456789abcdef";
    const auto byte = static_cast<uint8_t>((*row)[i]);
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
    hex += ' ';
  }
  return hex + (row->size() > 24 ? "..." : "");
}

// Decodes the strip with both decoders (and, bit-reversed, with fill order 2 when asked);
// reports the first row where they differ. Returns whether they agreed.
bool ExpectSameRows(const std::vector<uint8_t>& strip, int lineSize, int rows,
                    const std::string& what, bool alsoReversed, int fillOrder = 1) {
  const TRows expected =
      DecodeStrip(&reference::TIFFLZWDecompress, strip, lineSize, rows, fillOrder);
  const TRows actual = DecodeStrip(&TIFFLZWDecompress, strip, lineSize, rows, fillOrder);
  if (expected != actual) {
    size_t r = 0;
    while (r < expected.size() && r < actual.size() && expected[r] == actual[r]) ++r;
    ADD_FAILURE() << what << " (line size " << lineSize << ", fill order " << fillOrder << "): row "
                  << r << " of " << expected.size() << " differs\n  expected "
                  << (r < expected.size() ? Show(expected[r]) : "no row") << "\n  actual   "
                  << (r < actual.size() ? Show(actual[r]) : "no row");
    return false;
  }
  if (!alsoReversed) return true;
  std::vector<uint8_t> reversed = strip;
  ReverseBitsInPlace(reversed.data(), reversed.size());
  return ExpectSameRows(reversed, lineSize, rows, what, false, 2);
}

// Today's form widens one code early, the old form when the next code no longer fits.
int CodeWidth(int nextCode, bool oldForm) {
  const int code = oldForm ? nextCode : nextCode + 1;
  return code < 512 ? 9 : code < 1024 ? 10 : code < 2048 ? 11 : 12;
}

// What a decoder does with each code, as far as the generators need it: the next free code
// (so every code is written at the width the decoder will read), the string lengths (to know
// how many rows the strip can fill) and whether the stream has become impossible.
class TStreamModel {
 public:
  explicit TStreamModel(bool oldForm) : fOldForm(oldForm) {
    fLength.fill(0);
    for (int i = 0; i < 256; ++i) fLength[static_cast<size_t>(i)] = 1;
  }

  int NextCode() const { return fNextCode; }
  size_t DecodedBytes() const { return fOutput; }
  int Width() const { return CodeWidth(fNextCode, fOldForm); }
  bool OldForm() const { return fOldForm; }
  bool Failed() const { return fFailed; }
  bool AfterClear() const { return fAfterClear; }
  bool HasPrevious() const { return fPrevious >= 0; }
  // How many rows the strip can give: its decoded bytes plus one padded row per early end.
  int RowsFor(int lineSize) const {
    return static_cast<int>(fOutput / static_cast<size_t>(lineSize)) + fRowEnds + 3;
  }

  void Apply(int code) {
    if (fFailed) return;
    if (fAfterClear) {
      fAfterClear = code == kClear;
      if (code == kEndOfInformation) ++fRowEnds;
      if (code >= kFirstFree) fFailed = true;
      if (code < 256) Output(code);
      return;
    }
    if (code == kClear) {
      std::fill(fLength.begin() + kFirstFree, fLength.end(), 0);
      fNextCode = kFirstFree;
      fAfterClear = true;
    } else if (code == kEndOfInformation || code > fNextCode || (fPrevious < 0 && code >= 256)) {
      ++fRowEnds;
    } else if (fPrevious < 0) {
      Output(code);
    } else if (fNextCode >= kTableSize) {
      fFailed = true;
    } else {
      // A stale previous code holds no bytes: the new entry is then one byte long.
      fLength[static_cast<size_t>(fNextCode)] = fLength[static_cast<size_t>(fPrevious)] + 1;
      ++fNextCode;
      Output(code);
    }
  }

 private:
  void Output(int code) {
    fOutput += static_cast<size_t>(fLength[static_cast<size_t>(code)]);
    fPrevious = code;
  }

  bool fOldForm;
  std::array<int, kTableSize> fLength{};
  int fNextCode = kFirstFree;
  int fPrevious = -1;
  bool fAfterClear = false;
  bool fFailed = false;
  size_t fOutput = 0;
  int fRowEnds = 0;
};

// Packs codes most significant bit first (least significant first in the old form), each at
// the width the decoder will read it with.
class TCodeWriter {
 public:
  explicit TCodeWriter(bool oldForm = false) : fModel(oldForm) {}

  const TStreamModel& Model() const { return fModel; }

  void Put(int code) {
    const int width = fModel.Width();
    if (fModel.OldForm()) {
      fBits |= static_cast<uint64_t>(code) << fCount;
      fCount += width;
      for (; fCount >= 8; fCount -= 8, fBits >>= 8) fBytes.push_back(static_cast<uint8_t>(fBits));
    } else {
      fBits = (fBits << width) | static_cast<uint64_t>(code);
      fCount += width;
      for (; fCount >= 8; fCount -= 8)
        fBytes.push_back(static_cast<uint8_t>(fBits >> (fCount - 8)));
    }
    fModel.Apply(code);
  }

  std::vector<uint8_t> Finish() {
    if (fCount > 0)
      fBytes.push_back(static_cast<uint8_t>(fModel.OldForm() ? fBits : fBits << (8 - fCount)));
    fCount = 0;
    return fBytes;
  }

 private:
  TStreamModel fModel;
  std::vector<uint8_t> fBytes;
  uint64_t fBits = 0;
  int fCount = 0;
};

struct TEncoding {
  bool leadingClear = true;
  bool endOfInformation = true;
  int tableLimit = 4094;  // the encoder clears when its next code reaches this (at most 4096)
};

// A plain TIFF LZW encoder; returns the strip and, through `writer`, what it decodes to.
std::vector<uint8_t> EncodeLZW(const std::vector<uint8_t>& bytes, const TEncoding& how,
                               TCodeWriter& writer) {
  std::unordered_map<uint32_t, int> table;
  int nextCode = kFirstFree;
  if (how.leadingClear) writer.Put(kClear);
  int current = -1;
  for (uint8_t byte : bytes) {
    if (current < 0) {
      current = byte;
      continue;
    }
    const uint32_t key = (static_cast<uint32_t>(current) << 8) | byte;
    const auto found = table.find(key);
    if (found != table.end()) {
      current = found->second;
      continue;
    }
    writer.Put(current);
    if (nextCode < how.tableLimit) {
      table.emplace(key, nextCode++);
    } else {
      writer.Put(kClear);
      table.clear();
      nextCode = kFirstFree;
    }
    current = byte;
  }
  if (current >= 0) writer.Put(current);
  if (how.endOfInformation) writer.Put(kEndOfInformation);
  return writer.Finish();
}

enum class TContent { kRandom, kFewValues, kFlat, kGradient, kRuns, kMixed };

std::vector<uint8_t> MakeContent(TContent content, size_t size, std::mt19937& random) {
  std::vector<uint8_t> bytes(size);
  auto byteFrom = [&](int low, int high) {
    return static_cast<uint8_t>(std::uniform_int_distribution<int>(low, high)(random));
  };
  const uint8_t base = byteFrom(0, 255);
  const int step = std::uniform_int_distribution<int>(1, 600)(random);
  for (size_t i = 0; i < size; ++i) {
    switch (content) {
      case TContent::kRandom:
        bytes[i] = byteFrom(0, 255);
        break;
      case TContent::kFewValues:
        bytes[i] = static_cast<uint8_t>(base + byteFrom(0, 3));
        break;
      case TContent::kFlat:
        bytes[i] = base;
        break;
      case TContent::kGradient:
        bytes[i] = static_cast<uint8_t>(base + i / static_cast<size_t>(step));
        break;
      case TContent::kRuns:
      case TContent::kMixed:
        break;
    }
  }
  if (content == TContent::kRuns || content == TContent::kMixed) {
    for (size_t i = 0; i < size;) {
      const size_t run = std::min(size - i, size_t{1} + random() % 300);
      const bool noisy = content == TContent::kMixed && random() % 2 == 0;
      const uint8_t value = byteFrom(0, 255);
      for (size_t k = 0; k < run; ++k) bytes[i + k] = noisy ? byteFrom(0, 255) : value;
      i += run;
    }
  }
  return bytes;
}

int PickLineSize(size_t decodedSize, std::mt19937& random) {
  static const int kSizes[] = {1, 2, 3, 7, 16, 64, 255, 256, 1000, 4095, 4096, 4097, 9000};
  switch (random() % 4) {
    case 0:
      return kSizes[random() % std::size(kSizes)];
    case 1:  // the whole strip in one row, or a little more
      return static_cast<int>(std::max<size_t>(decodedSize, 1) + random() % 3);
    default:
      return 1 + static_cast<int>(random() % 700);
  }
}

// Fewer rows of a single byte: the reference moves every carried byte on every row.
int RowCap(int lineSize) {
  return lineSize < 8 ? 20000 : 1000000;
}

TEST(LzwDifferential, ProperEncodingsDecodeAlike) {
  std::mt19937 random(20261212);
  static const TContent kContents[] = {TContent::kRandom,   TContent::kFewValues, TContent::kFlat,
                                       TContent::kGradient, TContent::kRuns,      TContent::kMixed};
  for (int i = 0; i < 1500 && !HasFailure(); ++i) {
    const TContent content = kContents[random() % std::size(kContents)];
    const size_t size = random() % 8 == 0 ? 20000 + random() % 40000 : random() % 3000;
    const std::vector<uint8_t> bytes = MakeContent(content, size, random);
    TEncoding how;
    // An old-form strip is told by its leading Clear.
    const bool oldForm = random() % 4 == 0;
    how.leadingClear = oldForm || random() % 10 != 0;
    how.endOfInformation = random() % 5 != 0;
    if (random() % 3 == 0) how.tableLimit = 259 + static_cast<int>(random() % (4096 - 259 + 1));
    TCodeWriter writer(oldForm);
    std::vector<uint8_t> strip = EncodeLZW(bytes, how, writer);
    if (random() % 6 == 0 && !strip.empty()) strip.resize(random() % strip.size());  // cut short
    const int lineSize = PickLineSize(size, random);
    const int rows = std::min(writer.Model().RowsFor(lineSize), RowCap(lineSize));
    ExpectSameRows(strip, lineSize, rows,
                   "encoding " + std::to_string(i) + " of content " +
                       std::to_string(static_cast<int>(content)) + (oldForm ? ", old form" : ""),
                   i % 3 == 0);
  }
}

// The encoder writes what it reads back: the fast decoder gives exactly the input bytes.
TEST(LzwDifferential, ProperEncodingsRoundTrip) {
  std::mt19937 random(7);
  for (int i = 0; i < 60; ++i) {
    const std::vector<uint8_t> bytes = MakeContent(
        i % 2 == 0 ? TContent::kMixed : TContent::kGradient, 1 + random() % 30000, random);
    TCodeWriter writer;
    const std::vector<uint8_t> strip = EncodeLZW(bytes, TEncoding{}, writer);
    std::unique_ptr<TLZWStateBase> state;
    const uint8_t* row =
        TIFFLZWDecompress(strip.data(), strip.size(), static_cast<int>(bytes.size()), state, 1);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), row)) << "case " << i;
    TIFFLZWDecompress(nullptr, 0, 0, state, 1);
  }
}

// How often each kind of code turns up in a random code stream.
struct TCodeMix {
  int literal, held, recent, defining, clear, clearThenEnd, end, beyond, impossible;
};

TCodeMix RandomMix(std::mt19937& random) {
  auto weight = [&](int most) { return static_cast<int>(random() % static_cast<unsigned>(most)); };
  return TCodeMix{1 + weight(40), weight(30), weight(30),
                  weight(30),     weight(3),  weight(3),
                  weight(3),      weight(3),  random() % 4 == 0 ? 1 : 0};
}

// One code of the kind the mix picks, valid or not, at the width the decoder reads.
void PutRandomCode(TCodeWriter& writer, const TCodeMix& mix, std::mt19937& random) {
  const TStreamModel& model = writer.Model();
  const int nextCode = model.NextCode();
  const int widest = (1 << model.Width()) - 1;
  const int weights[] = {mix.literal,      mix.held, mix.recent, mix.defining,  mix.clear,
                         mix.clearThenEnd, mix.end,  mix.beyond, mix.impossible};
  std::discrete_distribution<int> pick(std::begin(weights), std::end(weights));
  auto between = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  switch (pick(random)) {
    case 1:  // any entry of the table, or a literal while it is empty
      writer.Put(nextCode > kFirstFree ? between(kFirstFree, nextCode - 1) : between(0, 255));
      return;
    case 2:  // the newest entries: the longest strings
      writer.Put(nextCode > kFirstFree ? std::max(kFirstFree, nextCode - between(1, 6))
                                       : between(0, 255));
      return;
    case 3:  // the entry being defined, often several in a row
      for (int run = between(1, 40); run > 0 && writer.Model().NextCode() <= 4095; --run)
        writer.Put(writer.Model().NextCode());
      return;
    case 4:
      writer.Put(kClear);
      if (random() % 3 == 0) writer.Put(kClear);
      return;
    case 5:  // leaves the previous code naming a cleared entry
      writer.Put(kClear);
      writer.Put(kEndOfInformation);
      return;
    case 6:
      writer.Put(kEndOfInformation);
      return;
    case 7:
      if (nextCode < widest) writer.Put(between(nextCode + 1, widest));
      return;
    case 8:  // a table code right after Clear
      writer.Put(kClear);
      writer.Put(between(kFirstFree, 511));
      return;
    default:
      writer.Put(between(0, 255));
      return;
  }
}

TEST(LzwDifferential, RandomCodeStreamsDecodeAlike) {
  std::mt19937 random(424242);
  for (int i = 0; i < 3000 && !HasFailure(); ++i) {
    const TCodeMix mix = RandomMix(random);
    const bool oldForm = random() % 4 == 0;
    TCodeWriter writer(oldForm);
    if (oldForm || random() % 8 != 0) writer.Put(kClear);
    const int codes = random() % 10 == 0 ? 3000 + static_cast<int>(random() % 3000)
                                         : static_cast<int>(random() % 600);
    // Most long streams clear before the table is full; the others overflow it.
    const bool clearsInTime = random() % 4 != 0;
    for (int c = 0; c < codes && !writer.Model().Failed(); ++c) {
      if (clearsInTime && writer.Model().NextCode() >= 4000) writer.Put(kClear);
      PutRandomCode(writer, mix, random);
    }
    std::vector<uint8_t> strip = writer.Finish();
    if (random() % 5 == 0 && !strip.empty()) strip.resize(random() % strip.size());
    int extraRows = 0;
    if (random() % 5 == 0) {  // bytes after the codes, read as further codes
      for (int extra = 1 + static_cast<int>(random() % 64); extra > 0; --extra)
        strip.push_back(static_cast<uint8_t>(random()));
      extraRows = 64;
    }
    const int lineSize = PickLineSize(static_cast<size_t>(random() % 5000), random);
    const int rows = std::min(writer.Model().RowsFor(lineSize) + extraRows, RowCap(lineSize));
    // Fill orders other than 2 read the bytes as they are.
    const int fillOrder = i % 97 == 5 ? 0 : i % 97 == 6 ? 3 : 1;
    ExpectSameRows(strip, lineSize, rows,
                   "code stream " + std::to_string(i) + (oldForm ? ", old form" : ""), i % 4 == 0,
                   fillOrder);
  }
}

TEST(LzwDifferential, RawGarbageDecodesAlike) {
  std::mt19937 random(99);
  for (int i = 0; i < 1000 && !HasFailure(); ++i) {
    std::vector<uint8_t> strip(random() % 400);
    for (uint8_t& byte : strip) byte = static_cast<uint8_t>(random());
    // Often a Clear first, so that the codes after it build a table; some in the old form,
    // and some only nearly so (first byte 0, the low bit of the second clear).
    if (strip.size() >= 2) {
      switch (random() % 6) {
        case 0:
        case 1:
        case 2:
          strip[0] = 0x80;
          strip[1] = static_cast<uint8_t>(strip[1] & 0x7F);
          break;
        case 3:
          strip[0] = 0x00;
          strip[1] = static_cast<uint8_t>(strip[1] | 0x01);
          break;
        case 4:
          strip[0] = 0x00;
          strip[1] = static_cast<uint8_t>(strip[1] & 0xFE);
          break;
        default:
          break;
      }
    }
    const int lineSize = PickLineSize(strip.size(), random);
    const int rows = std::min(
        static_cast<int>(strip.size() * 40 / static_cast<size_t>(lineSize)) + 80, RowCap(lineSize));
    ExpectSameRows(strip, lineSize, rows, "garbage " + std::to_string(i), i % 4 == 0);
  }
}

// A literal and then the entry being defined, over and over, up to the table's last code:
// the strings grow one byte a code up to the longest a table can hold. Then a literal adds
// the table's last entry (4096, which no code can name) and, with `overflow`, one more code
// follows without a Clear. Returns the strip and the bytes decoded up to that last entry.
std::pair<std::vector<uint8_t>, size_t> LongestStrings(bool overflow, TCodeWriter& writer) {
  writer.Put(kClear);
  writer.Put('x');
  while (writer.Model().NextCode() <= 4095) writer.Put(writer.Model().NextCode());
  writer.Put('y');
  const size_t untilLastEntry = writer.Model().DecodedBytes();
  if (!overflow) writer.Put(kClear);
  writer.Put('z');
  writer.Put(kEndOfInformation);
  return {writer.Finish(), untilLastEntry};
}

TEST(LzwDifferential, LongestStringsDecodeAlike) {
  for (bool oldForm : {false, true}) {
    for (bool overflow : {false, true}) {
      TCodeWriter writer(oldForm);
      const auto [strip, untilLastEntry] = LongestStrings(overflow, writer);
      // Rows ending right after the table's last entry are still whole when the next code
      // overflows the table.
      int dividing = 1000;
      while (untilLastEntry % static_cast<size_t>(dividing) != 0) ++dividing;
      const std::string what = std::string(overflow ? "table overflow" : "longest strings") +
                               (oldForm ? ", old form" : "");
      for (int lineSize : {3001, 65536, static_cast<int>(untilLastEntry), dividing})
        ExpectSameRows(strip, lineSize, writer.Model().RowsFor(lineSize), what, lineSize == 65536);
    }
  }
}

TEST(LzwDifferential, RefusalsMatch) {
  const std::vector<uint8_t> strip = {0x80, 0x10, 0x48, 0x0C, 0x04, 0x02};
  for (int lineSize : {0, -1, -1000}) {
    std::unique_ptr<TLZWStateBase> fast;
    std::unique_ptr<TLZWStateBase> slow;
    EXPECT_EQ(TIFFLZWDecompress(strip.data(), strip.size(), lineSize, fast, 1), nullptr);
    EXPECT_EQ(reference::TIFFLZWDecompress(strip.data(), strip.size(), lineSize, slow, 1), nullptr);
    EXPECT_EQ(fast, nullptr) << lineSize;
    EXPECT_EQ(slow, nullptr) << lineSize;
  }
  // A state some other decoder left behind is not taken for one's own.
  struct TOtherState : TLZWStateBase {};
  std::unique_ptr<TLZWStateBase> other = std::make_unique<TOtherState>();
  EXPECT_EQ(TIFFLZWDecompress(strip.data(), strip.size(), 4, other, 1), nullptr);
  EXPECT_NE(other, nullptr);
}

}  // namespace
}  // namespace tw::test
