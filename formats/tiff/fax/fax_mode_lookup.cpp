/*
 * Builds a 4096-entry table once, indexed by the next 12 input bits, so recognising a
 * two-dimensional mode code costs one peek, one shift and one table read. Each entry holds the
 * first word of kFaxModeCodes whose bits start the index; indices that no word starts get the
 * list's first word.
 */
#include "formats/tiff/fax/fax_mode_lookup.h"

#include <array>
#include <cstring>

namespace tw {

namespace {

constexpr int kLookupBits = 12;  // the longest mode code

using TModeTable = std::array<TFaxModeCode, size_t{1} << kLookupBits>;

bool StartsWith(uint32_t bits12, const char* code) {
  const int length = static_cast<int>(std::strlen(code));
  for (int i = 0; i < length; ++i) {
    // Code character i is compared with bit 11 - i of the index, so a code "011" matches every
    // index from 0b011000000000 to 0b011111111111.
    const bool bit = ((bits12 >> (kLookupBits - 1 - i)) & 1u) != 0;
    if (bit != (code[i] == '1')) return false;
  }
  return true;
}

TFaxModeCode Entry(const TFaxModeCodeWord& word) {
  return {word.mode, word.offset, static_cast<int>(std::strlen(word.bits))};
}

TModeTable MakeTable() {
  TModeTable table{};
  for (uint32_t bits = 0; bits < table.size(); ++bits) {
    table[bits] = Entry(kFaxModeCodes.front());
    for (const TFaxModeCodeWord& word : kFaxModeCodes) {
      if (StartsWith(bits, word.bits)) {
        table[bits] = Entry(word);
        break;
      }
    }
  }
  return table;
}

}  // namespace

TFaxModeCode LookupFaxMode(const TFaxBitReader& reader, int64_t bitPos) {
  static const TModeTable table = MakeTable();
  // Peek32 puts the bit at bitPos in the top bit, so the shift by 20 keeps exactly the 12 bits the
  // table is indexed by.
  return table[reader.Peek32(bitPos) >> (32 - kLookupBits)];
}

}  // namespace tw
