#include "formats/tiff/fax/fax_run_lookup.h"

#include <array>
#include <bit>
#include <cstring>
#include <span>

#include "formats/tiff/fax/fax_code_tables.h"

namespace tw {

namespace {

// Every run code of either colour is at most 13 bits long, except the end of line and the
// fills, which are zeros and a one; those are told apart by counting the leading zeros.
constexpr int kLookupBits = 13;
constexpr int kShortestZeroRunCode = 8;  // leading zeros of the shortest fill code
constexpr int kLongestFillZeros = 10;    // 9 to 11 bit fills: 8 to 10 zeros and a one

struct TRunEntry {
  int16_t run = 0;
  uint8_t length = 0;  // 0: no code word starts with these bits
};

using TRunTable = std::array<TRunEntry, size_t{1} << kLookupBits>;

void AddCodes(TRunTable& table, std::span<const TFaxCodeWord> codes) {
  for (const TFaxCodeWord& code : codes) {
    const int length = static_cast<int>(std::strlen(code.bits));
    uint32_t prefix = 0;
    for (int i = 0; i < length; ++i) prefix = (prefix << 1) | (code.bits[i] == '1' ? 1u : 0u);
    // Every table index that starts with the code word leads to it.
    const uint32_t first = prefix << (kLookupBits - length);
    const uint32_t count = 1u << (kLookupBits - length);
    for (uint32_t index = first; index < first + count; ++index) {
      table[index] = {static_cast<int16_t>(code.run), static_cast<uint8_t>(length)};
    }
  }
}

TRunTable MakeTable(bool black) {
  TRunTable table{};
  AddCodes(table, black ? std::span<const TFaxCodeWord>(kFaxBlackTerminatingCodes)
                        : std::span<const TFaxCodeWord>(kFaxWhiteTerminatingCodes));
  AddCodes(table, black ? std::span<const TFaxCodeWord>(kFaxBlackMakeUpCodes)
                        : std::span<const TFaxCodeWord>(kFaxWhiteMakeUpCodes));
  AddCodes(table, kFaxExtendedMakeUpCodes);
  return table;
}

const TRunTable& RunTable(bool black) {
  static const TRunTable white = MakeTable(false);
  static const TRunTable blackTable = MakeTable(true);
  return black ? blackTable : white;
}

TFaxRun LookupWindow(uint32_t window, bool black) {
  const int zeros = std::countl_zero(window);
  if (zeros >= kShortestZeroRunCode) {
    if (zeros == 32) return {kFaxRunNoCode, 0};
    const int length = zeros + 1;
    return {zeros <= kLongestFillZeros ? kFaxRunFill : kFaxRunEndOfLine, length};
  }
  const TRunEntry entry = RunTable(black)[window >> (32 - kLookupBits)];
  if (entry.length == 0) return {kFaxRunNoCode, 0};
  return {entry.run, entry.length};
}

}  // namespace

TFaxRun LookupFaxRun(const TFaxBitReader& reader, int64_t bitPos, bool black) {
  if (bitPos >= reader.BitLength()) return {kFaxRunEndOfInput, 0};
  const TFaxRun run = LookupWindow(reader.Peek32(bitPos), black);
  // Bits past the end read as zeros; a code that needs them is not in the input.
  if (bitPos + run.length > reader.BitLength()) return {kFaxRunEndOfInput, 0};
  return run;
}

}  // namespace tw
