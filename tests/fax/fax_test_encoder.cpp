/*
 * Turns bilevel pixel rows into strings of fax code bits for the tests, using the decoder's own
 * code tables. RunCodeBits spells one run as make-up codes plus a terminating code. EncodeRow1D
 * alternates white and black runs, and EncodeRow2D walks a0 along the row, picking pass, vertical
 * or horizontal codes by comparing the row's changes with the reference row's. TBitWriter keeps
 * bits as '0'/'1' characters until Bytes packs them.
 */
#include "fax/fax_test_encoder.h"

#include <algorithm>
#include <random>
#include <stdexcept>

#include "formats/tiff/fax/fax_code_tables.h"

namespace tw::faxtest {

namespace {

// The position of the first pixel after `from` whose colour differs from the pixel before it
// (the pixel before the row is white), or the width.
int64_t NextChange(const TPixels& row, int64_t from) {
  const int64_t width = static_cast<int64_t>(row.size());
  // From a negative position pixel 0 is compared with the imaginary white pixel before the row:
  // "X..." gives 0, "..XX" gives 2, and from 2 the width, 4.
  for (int64_t p = from < 0 ? 0 : from + 1; p < width; ++p) {
    const bool before = p == 0 ? false : row[static_cast<size_t>(p - 1)];
    if (row[static_cast<size_t>(p)] != before) return p;
  }
  return width;
}

bool PixelAt(const TPixels& row, int64_t p) {
  return p < 0 ? false : row[static_cast<size_t>(p)];
}

// The first changing element after a0 that turns the reference to the colour opposite to
// `black`.
int64_t FindB1(const TPixels& reference, int64_t a0, bool black) {
  // Changes into the colour `black` are skipped: on "..XX...." with a0 = -1, white gives 2, while
  // black skips 2 and gives 4.
  int64_t p = NextChange(reference, a0);
  while (p < static_cast<int64_t>(reference.size()) && PixelAt(reference, p) == black) {
    p = NextChange(reference, p);
  }
  return p;
}

}  // namespace

void TBitWriter::Put(const std::string& bits) {
  for (char c : bits) {
    // Skipping other characters lets tests group codes with spaces, as in "0111 11 0111".
    if (c == '0' || c == '1') fBits.push_back(c);
  }
}

void TBitWriter::AlignToByte() {
  while (fBits.size() % 8 != 0) fBits.push_back('0');
}

std::vector<uint8_t> TBitWriter::Bytes() const {
  std::vector<uint8_t> bytes((fBits.size() + 7) / 8, 0);
  for (size_t i = 0; i < fBits.size(); ++i) {
    // Bit i goes to byte i / 8 under mask 0x80 >> (i % 8), so "0111" packs to 0x70 with the
    // unwritten tail zero.
    if (fBits[i] == '1') bytes[i / 8] |= static_cast<uint8_t>(0x80u >> (i % 8));
  }
  return bytes;
}

std::string RunCodeBits(int64_t run, bool black) {
  std::string bits;
  // Each pass adds the last extended make-up code and takes 2560 off; stopping below 2624 leaves
  // at most one extended code (index 12 at most) and a terminating code. For 1802, index 0 takes
  // 1792 and leaves 10.
  while (run >= 2560 + 64) {
    bits += kFaxExtendedMakeUpCodes.back().bits;
    run -= 2560;
  }
  if (run >= 1792) {
    const int64_t index = (run - 1792) / 64;
    bits += kFaxExtendedMakeUpCodes[static_cast<size_t>(index)].bits;
    run -= 1792 + index * 64;
  } else if (run >= 64) {
    const auto& makeUp = black ? kFaxBlackMakeUpCodes : kFaxWhiteMakeUpCodes;
    // Index 0 stands for 64: a run of 140 takes index 1, 128, and leaves 12 for the terminating
    // code.
    const int64_t index = run / 64 - 1;
    bits += makeUp[static_cast<size_t>(index)].bits;
    run -= (index + 1) * 64;
  }
  const auto& terminating = black ? kFaxBlackTerminatingCodes : kFaxWhiteTerminatingCodes;
  bits += terminating[static_cast<size_t>(run)].bits;
  return bits;
}

void EncodeRow1D(TBitWriter& out, const TPixels& row) {
  const int64_t width = static_cast<int64_t>(row.size());
  int64_t x = 0;
  bool black = false;
  while (x < width) {
    int64_t end = x;
    while (end < width && row[static_cast<size_t>(end)] == black) ++end;
    out.Put(RunCodeBits(end - x, black));
    x = end;
    black = !black;
  }
  // A row that starts black opens with white 0 from the loop; an empty row never enters it, so
  // white 0 is added here.
  if (width == 0) out.Put(RunCodeBits(0, false));
}

void EncodeRow2D(TBitWriter& out, const TPixels& row, const TPixels& reference) {
  if (row.size() != reference.size()) throw std::invalid_argument("reference width");
  const int64_t width = static_cast<int64_t>(row.size());
  int64_t a0 = -1;
  bool black = false;
  while (a0 < width) {
    const int64_t a1 = NextChange(row, a0);
    const int64_t b1 = FindB1(reference, a0, black);
    const int64_t b2 = NextChange(reference, b1);
    // For "....XXXX........" on a white reference, a1 = 4 and b1 = b2 = 16 is too far for a
    // vertical code, so horizontal white 4, black 4 moves a0 to 8; then a1 = b1 = 16 gives V0 and
    // ends the row.
    if (b2 < a1) {
      out.Put("0001");
      a0 = b2;
    } else if (a1 - b1 >= -3 && a1 - b1 <= 3) {
      static const char* const kVertical[] = {"0000010", "000010", "010",    "1",
                                              "011",     "000011", "0000011"};
      out.Put(kVertical[a1 - b1 + 3]);
      a0 = a1;
      black = !black;
    } else {
      const int64_t a2 = NextChange(row, a1);
      // The first run counts from pixel 0 when a0 is the imaginary -1; after both runs the colour
      // is back where it was.
      const int64_t start = a0 < 0 ? 0 : a0;
      out.Put("001");
      out.Put(RunCodeBits(a1 - start, black));
      out.Put(RunCodeBits(a2 - a1, !black));
      a0 = a2;
    }
  }
}

std::vector<uint8_t> PackRow(const TPixels& row) {
  std::vector<uint8_t> bytes((row.size() + 7) / 8, 0xFF);
  for (size_t i = 0; i < row.size(); ++i) {
    if (row[i]) bytes[i / 8] &= static_cast<uint8_t>(~(0x80u >> (i % 8)));
  }
  return bytes;
}

TPixels RowFromText(const std::string& text) {
  TPixels row;
  for (char c : text) row.push_back(c == 'X' || c == '#');
  return row;
}

std::vector<uint8_t> ReverseBitsOfBytes(std::vector<uint8_t> bytes) {
  for (uint8_t& byte : bytes) {
    uint8_t reversed = 0;
    for (int bit = 0; bit < 8; ++bit) {
      // Bit k moves to bit 7 - k; the strip tests pass the result to the decoder with fill order
      // 2.
      if (byte & (1u << bit)) reversed |= static_cast<uint8_t>(0x80u >> bit);
    }
    byte = reversed;
  }
  return bytes;
}

std::vector<TPixels> MakeRandomImage(int width, int height, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<TPixels> image;
  TPixels previous(static_cast<size_t>(width), false);
  for (int y = 0; y < height; ++y) {
    TPixels row(static_cast<size_t>(width), false);
    const int kind = static_cast<int>(random() % 4);
    // A later row has a one-in-four chance of copying the row above, each pixel then with a
    // one-in-nine chance of taking the colour from up to three pixels away, clamped into the row.
    if (kind == 0 && y > 0) {
      // Like the row above with edges moved a little: the vertical modes' home ground.
      row = previous;
      for (int x = 0; x < width; ++x) {
        if (random() % 9 == 0) {
          const int shift = static_cast<int>(random() % 7) - 3;
          const int from = std::clamp(x + shift, 0, width - 1);
          row[static_cast<size_t>(x)] = previous[static_cast<size_t>(from)];
        }
      }
    } else {
      int x = 0;
      bool black = random() % 2 == 0;
      while (x < width) {
        int run = 0;
        // Run lengths reach 2999 pixels, so make-up and extended codes occur; a zero run only
        // flips the colour.
        switch (random() % 6) {
          case 0:
            run = static_cast<int>(random() % 4);
            break;
          case 1:
          case 2:
            run = static_cast<int>(random() % 20);
            break;
          case 3:
            run = static_cast<int>(random() % 70);
            break;
          case 4:
            run = static_cast<int>(random() % 300);
            break;
          default:
            run = static_cast<int>(random() % 3000);
            break;
        }
        for (int i = 0; i < run && x < width; ++i, ++x) row[static_cast<size_t>(x)] = black;
        black = !black;
      }
    }
    image.push_back(row);
    previous = row;
  }
  return image;
}

}  // namespace tw::faxtest
