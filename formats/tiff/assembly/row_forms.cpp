/*
 * Turns one decoded TIFF row into bitmap pixels and alpha values. SelectRowForm classifies the
 * image once by photometric interpretation, samples per pixel and bits per sample.
 * PrepareRowForPredictor readies a row before differencing is undone, and WriteRowForm then
 * dispatches each row to one writer per form. Each writer clamps its pixel count to both the
 * decoded bytes and the target width, and writes no pixels when the target format is one it does
 * not handle. Alpha reaches the mask only when the target carries one, and the caller's scratch
 * vector holds compacted or regrouped samples between rows.
 */
#include "formats/tiff/assembly/row_forms.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "colourspace/convert_color.h"
#include "formats/tiff/tiff_values.h"
#include "imageio/global_settings.h"

namespace tw {

namespace {

bool IsGray(const TTIFFVars& vars) {
  return vars.PhotometricInterpretation == tiffphotometric::kWhiteIsZero ||
         vars.PhotometricInterpretation == tiffphotometric::kBlackIsZero;
}

bool MinIsWhite(const TTIFFVars& vars) {
  return vars.PhotometricInterpretation == tiffphotometric::kWhiteIsZero;
}

// Pixels of the row that both the decoded bytes and the target hold.
int PixelsToWrite(const TRowTarget& target, int64_t rowLength, int64_t bytesPerPixel) {
  if (bytesPerPixel <= 0) return 0;
  return static_cast<int>(std::min<int64_t>(target.width, rowLength / bytesPerPixel));
}

// Uses the globally configured colour converter to write `width` BGR pixels. If no converter is
// set or width is not positive, the output row is left as it was.
void ConvertToBGR(const uint8_t* input, TImgColorSpace space, uint8_t* output, int width,
                  const TTIFFVars& vars) {
  const TImgConvertColorFunction convert = ImgGlobalSettings().ConvertColorFunction;
  if (width <= 0 || convert == nullptr) return;
  convert(input, space, output, csBGR, width, vars.RefParams);
}

// An index past the end of the colour map yields a default TRGB instead of reading outside the
// map.
TRGB PaletteColor(const TTIFFVars& vars, unsigned index) {
  return index < vars.ColorMap.size() ? vars.ColorMap[index] : TRGB{};
}

// Bitmap pixels store blue first, so red lands at byte 2.
void PutBGR(uint8_t* pixel, TRGB color) {
  pixel[0] = color.b;
  pixel[1] = color.g;
  pixel[2] = color.r;
}

void PutGray(uint8_t* pixel, uint8_t gray) {
  pixel[0] = pixel[1] = pixel[2] = gray;
}

// Reads a 16-bit sample in the file's byte order; callers pass vars.intel as littleEndian.
uint16_t FileWord(const uint8_t* p, bool littleEndian) {
  return littleEndian ? static_cast<uint16_t>(p[1] << 8 | p[0])
                      : static_cast<uint16_t>(p[0] << 8 | p[1]);
}

// 16-bit bitmap samples (pf16g, pf48RGB) are little-endian words.
void PutBitmapWord(uint8_t* p, uint16_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
}

// Writes the value's bytes in native order, unlike PutBitmapWord, which always writes
// little-endian.
void PutHostWord(uint8_t* p, uint16_t value) {
  std::memcpy(p, &value, sizeof value);
}

// Copies the first `keep` of every `stride` bytes of each pixel into scratch.
const uint8_t* Compact(const uint8_t* row, int width, int stride, int keep,
                       std::vector<uint8_t>& scratch) {
  scratch.resize(static_cast<size_t>(width) * static_cast<size_t>(keep));
  // Example: width 2, stride 4, keep 3 turns R G B A R G B A into R G B R G B.
  for (int x = 0; x < width; ++x)
    std::memcpy(&scratch[static_cast<size_t>(x) * static_cast<size_t>(keep)],
                row + static_cast<int64_t>(x) * stride, static_cast<size_t>(keep));
  return scratch.data();
}

// Clears the mask's fFull flag before a writer puts alpha values into it; it does nothing without
// a mask.
void StartAlpha(const TRowTarget& target) {
  if (target.mask != nullptr) target.mask->fFull = false;
}

// Offsets x by maskX and uses maskY, so a row from a strip or tile lands at its place in the mask.
void PutAlpha(const TRowTarget& target, int x, uint8_t alpha) {
  if (target.mask != nullptr) target.mask->SetPixel(target.maskX + x, target.maskY, alpha);
}

// Colour divided by its associated alpha (both 0..255), truncated; values above 255 (a colour
// larger than its alpha) are held at 255.
uint8_t Unassociate(uint8_t color, uint8_t alpha) {
  if (alpha == 0) return color == 0 ? 0 : 255;
  // Example: colour 100 with alpha 128 gives 25500 / 128 = 199. With alpha 0, only a zero colour
  // stays 0.
  return static_cast<uint8_t>(std::min(255, color * 255 / alpha));
}

void WriteRgb8(const TTIFFVars& vars, const uint8_t* row, int64_t rowLength,
               const TRowTarget& target, std::vector<uint8_t>& scratch) {
  if (target.format != pf24RGB) return;
  const int samples = vars.SamplesPerPixel;
  const int width = PixelsToWrite(target, rowLength, samples);
  // With four samples and a mask, the fourth byte is written to the mask unchanged. Otherwise the
  // colour goes through the converter, and a four-sample row is compacted to its first three bytes
  // so alpha is dropped.
  if (samples == 4 && target.mask != nullptr) {
    StartAlpha(target);
    for (int x = 0; x < width; ++x) {
      const uint8_t* in = row + static_cast<int64_t>(x) * 4;
      PutBGR(target.pixels + static_cast<int64_t>(x) * 3, TRGB{in[2], in[1], in[0]});
      PutAlpha(target, x, in[3]);
    }
    return;
  }
  const uint8_t* rgb = samples == 3 ? row : Compact(row, width, samples, 3, scratch);
  ConvertToBGR(rgb, csRGB, target.pixels, width, vars);
}

void WriteRgbExtra8(const TTIFFVars& vars, const uint8_t* row, int64_t rowLength,
                    const TRowTarget& target) {
  if (target.format != pf24RGB) return;
  const int samples = vars.SamplesPerPixel;
  const int width = PixelsToWrite(target, rowLength, samples);
  bool takesAlpha = false;
  // Any listed extra sample of kind 1 or 2 counts as alpha; the loop is bounded by
  // kTIFFMaxExtraSamples so ExtraSamplesVal is never over-indexed.
  for (int i = 0; i < std::min(vars.ExtraSamplesCount, kTIFFMaxExtraSamples); ++i)
    takesAlpha |= vars.ExtraSamplesVal[static_cast<size_t>(i)] == 1 ||
                  vars.ExtraSamplesVal[static_cast<size_t>(i)] == 2;
  const TRowTarget* alpha = takesAlpha && target.mask != nullptr ? &target : nullptr;
  if (alpha != nullptr) StartAlpha(target);
  // Extra samples taken per pixel are bounded by both the bytes a pixel holds beyond RGB and the
  // listed count. With S 5 and a single listed extra, only in[3] is read.
  const int extras = std::min(samples - 3, std::min(vars.ExtraSamplesCount, kTIFFMaxExtraSamples));
  for (int x = 0; x < width; ++x) {
    const uint8_t* in = row + static_cast<int64_t>(x) * samples;
    uint8_t r = in[0], g = in[1], b = in[2];
    for (int e = 0; e < extras; ++e) {
      const int kind = vars.ExtraSamplesVal[static_cast<size_t>(e)];
      const uint8_t value = in[3 + e];
      // Kind 1 colour is divided by its alpha. Each kind 1 or 2 sample writes to the mask, so with
      // two alpha samples the later one wins.
      if (kind == 1) {
        r = Unassociate(r, value);
        g = Unassociate(g, value);
        b = Unassociate(b, value);
      }
      if ((kind == 1 || kind == 2) && alpha != nullptr) PutAlpha(target, x, value);
    }
    PutBGR(target.pixels + static_cast<int64_t>(x) * 3, TRGB{b, g, r});
  }
}

void WriteRgb16(const TTIFFVars& vars, const uint8_t* row, int64_t rowLength,
                const TRowTarget& target, std::vector<uint8_t>& scratch) {
  const int samples = vars.SamplesPerPixel;
  const int width = PixelsToWrite(target, rowLength, 2 * samples);
  // Three-sample words go straight to a 48-bit bitmap, turned from file order into the bitmap's
  // little-endian order. Every other case is reduced to 24-bit through the converter.
  if (target.format == pf48RGB && samples == 3) {
    for (int64_t i = 0; i < static_cast<int64_t>(width) * 3; ++i)
      PutBitmapWord(target.pixels + 2 * i, FileWord(row + 2 * i, vars.intel));
    return;
  }
  if (target.format != pf24RGB) return;
  // For Rgba16 the pixel stride is 8 bytes and the first 6 (three words) are kept, dropping alpha.
  // csRGB48 or csRGB48_SE is chosen by the file's byte order.
  const uint8_t* rgb = samples == 3 ? row : Compact(row, width, 2 * samples, 6, scratch);
  ConvertToBGR(rgb, vars.intel ? csRGB48 : csRGB48_SE, target.pixels, width, vars);
}

void WriteRgb555(const uint8_t* row, int64_t rowLength, const TRowTarget& target) {
  if (target.format != pf24RGB) return;
  const int width = PixelsToWrite(target, rowLength, 2);
  for (int x = 0; x < width; ++x) {
    // Always little-endian, whatever the file's byte order.
    const unsigned word = FileWord(row + 2 * static_cast<int64_t>(x), true);
    // Red is bits 10-14, green 5-9 and blue 0-4. Times 8 scales 0..31 to 0..248, so 0x7FFF gives
    // 248 in each channel.
    const auto r = static_cast<uint8_t>(((word >> 10) & 31) * 8);
    const auto g = static_cast<uint8_t>(((word >> 5) & 31) * 8);
    const auto b = static_cast<uint8_t>((word & 31) * 8);
    PutBGR(target.pixels + static_cast<int64_t>(x) * 3, TRGB{b, g, r});
  }
}

void WritePalette1(const TTIFFVars& vars, const uint8_t* row, int64_t rowLength,
                   const TRowTarget& target) {
  // Eight pixels per byte, so rowLength * 8 bounds the width.
  const int width = static_cast<int>(std::min<int64_t>(target.width, rowLength * 8));
  for (int x = 0; x < width; ++x) {
    // The leftmost pixel is bit 7: pixel 10 reads byte 1, bit 5. pf8p takes the index and pf24RGB
    // takes the colour map entry.
    const unsigned index = (row[x / 8] >> (7 - x % 8)) & 1;
    if (target.format == pf8p)
      target.pixels[x] = static_cast<uint8_t>(index);
    else if (target.format == pf24RGB)
      PutBGR(target.pixels + static_cast<int64_t>(x) * 3, PaletteColor(vars, index));
  }
}

void WritePalette(const TTIFFVars& vars, const uint8_t* row, int64_t rowLength,
                  const TRowTarget& target) {
  const int samples = std::max(vars.SamplesPerPixel, 1);
  const int width = PixelsToWrite(target, rowLength, samples);
  // Two 8-bit samples are an index followed by its alpha; otherwise the index is the first byte of
  // each pixel.
  const bool withAlpha = samples == 2 && vars.BitsPerSample == 8;
  for (int x = 0; x < width; ++x) {
    const uint8_t index = row[static_cast<int64_t>(x) * samples];
    if (target.format == pf8p)
      target.pixels[x] = index;
    else if (target.format == pf24RGB)
      PutBGR(target.pixels + static_cast<int64_t>(x) * 3, PaletteColor(vars, index));
    // Alpha is written whatever the target format; PutAlpha skips it when there is no mask.
    if (withAlpha) PutAlpha(target, x, row[static_cast<int64_t>(x) * 2 + 1]);
  }
}

void WriteGray(const TTIFFVars& vars, const uint8_t* row, int64_t rowLength,
               const TRowTarget& target) {
  const int width = PixelsToWrite(target, rowLength, 1);
  const bool invert = MinIsWhite(vars);
  for (int x = 0; x < width; ++x) {
    // White-is-zero data is flipped, 255 - v, so 0 is black in the bitmap.
    const uint8_t gray = invert ? static_cast<uint8_t>(255 - row[x]) : row[x];
    if (target.format == pf8g)
      target.pixels[x] = gray;
    else if (target.format == pf24RGB)
      PutGray(target.pixels + static_cast<int64_t>(x) * 3, gray);
  }
}

void WriteGrayExtra8(const TTIFFVars& vars, const uint8_t* row, int64_t rowLength,
                     const TRowTarget& target, std::vector<uint8_t>& scratch) {
  // The first sample is gray and the second is written to the mask as alpha. Its ExtraSamples kind
  // is not consulted.
  if (target.format != pf24RGB) return;
  const int samples = vars.SamplesPerPixel;
  const int width = PixelsToWrite(target, rowLength, samples);
  // Inverted data is written directly. Otherwise the gray bytes are compacted to one per pixel for
  // the csGray8 conversion.
  if (MinIsWhite(vars)) {
    for (int x = 0; x < width; ++x)
      PutGray(target.pixels + static_cast<int64_t>(x) * 3,
              static_cast<uint8_t>(255 - row[static_cast<int64_t>(x) * samples]));
  } else {
    ConvertToBGR(Compact(row, width, samples, 1, scratch), csGray8, target.pixels, width, vars);
  }
  if (target.mask == nullptr) return;
  StartAlpha(target);
  for (int x = 0; x < width; ++x) PutAlpha(target, x, row[static_cast<int64_t>(x) * samples + 1]);
}

// Compares the first 15 characters of the Software tag with a fixed writer name; substr clamps, so
// a shorter tag just compares unequal.
bool IsLookAtMolli(const TTIFFVars& vars) {
  return std::string_view(vars.Software).substr(0, 15) == "Look@Molli v1.1";
}

void WriteGray16(const TTIFFVars& vars, const uint8_t* row, int64_t rowLength,
                 const TRowTarget& target) {
  const int width = PixelsToWrite(target, rowLength, 2);
  // One writer stored 12-bit samples in 16-bit words without scaling them up.
  const int shift = IsLookAtMolli(vars) ? 4 : 8;
  const bool invert = MinIsWhite(vars);
  for (int x = 0; x < width; ++x) {
    uint16_t sample = FileWord(row + 2 * static_cast<int64_t>(x), vars.intel);
    // Bitwise NOT equals 65535 - sample. pf16g keeps the whole word, while 8-bit targets take the
    // shifted gray.
    if (invert) sample = static_cast<uint16_t>(~sample);
    const auto gray = static_cast<uint8_t>(sample >> shift);
    if (target.format == pf16g)
      PutBitmapWord(target.pixels + 2 * static_cast<int64_t>(x), sample);
    else if (target.format == pf8g)
      target.pixels[x] = gray;
    else if (target.format == pf24RGB)
      PutGray(target.pixels + static_cast<int64_t>(x) * 3, gray);
  }
}

void WriteGray12(const TTIFFVars& vars, const uint8_t* row, int64_t rowLength,
                 const TRowTarget& target) {
  // Two samples share three bytes: the first takes byte 0 and the high nibble of byte 1.
  const int width = static_cast<int>(std::min<int64_t>(target.width, rowLength * 2 / 3));
  const bool invert = MinIsWhite(vars);
  for (int x = 0; x < width; ++x) {
    const uint8_t* group = row + static_cast<int64_t>(x / 2) * 3;
    unsigned sample =
        x % 2 == 0 ? (group[0] << 4) | (group[1] >> 4) : ((group[1] & 0x0F) << 8) | group[2];
    if (invert) sample = 4095 - sample;
    // pf16g widens 12 bits to 16 by shifting left 4; 8-bit targets keep the top 8 bits.
    if (target.format == pf16g)
      PutBitmapWord(target.pixels + 2 * static_cast<int64_t>(x),
                    static_cast<uint16_t>(sample << 4));
    else if (target.format == pf8g)
      target.pixels[x] = static_cast<uint8_t>(sample >> 4);
    else if (target.format == pf24RGB)
      PutGray(target.pixels + static_cast<int64_t>(x) * 3, static_cast<uint8_t>(sample >> 4));
  }
}

// Bilevel rows hold 1 for white in the bitmap: min-is-white data of the plain codings and
// min-is-black fax data (where the decoder gives 1 for white) are inverted.
bool InvertBilevel(const TTIFFVars& vars) {
  const int c = vars.Compression;
  const bool fax = c == tiffcompression::kModifiedHuffman || c == tiffcompression::kFaxT4 ||
                   c == tiffcompression::kFaxT6;
  // White-is-zero data is inverted for no compression or any compression code at or above LZW's.
  // White-is-zero fax data already gives 1 for white and is left alone.
  if (vars.PhotometricInterpretation == tiffphotometric::kWhiteIsZero)
    return c == tiffcompression::kNone || c >= tiffcompression::kLZW;
  return vars.PhotometricInterpretation == tiffphotometric::kBlackIsZero && fax;
}

void WriteBilevel(const TTIFFVars& vars, const uint8_t* row, int64_t rowLength,
                  const TRowTarget& target) {
  if (target.format != pf1g) return;
  // Bilevel bytes are copied packed, (width + 7) / 8 of them: width 10 needs 2 bytes.
  const int64_t bytes = std::min<int64_t>((static_cast<int64_t>(target.width) + 7) / 8, rowLength);
  const bool invert = InvertBilevel(vars);
  for (int64_t i = 0; i < bytes; ++i)
    target.pixels[i] = invert ? static_cast<uint8_t>(~row[i]) : row[i];
}

// The inverted bytes are copied as is into a pfCMYK bitmap or converted as csCMYK into a 24-bit
// one.
void WriteCmyk(const TTIFFVars& vars, const uint8_t* inverted, int width,
               const TRowTarget& target) {
  if (target.format == pfCMYK)
    std::memcpy(target.pixels, inverted, static_cast<size_t>(width) * 4);
  else if (target.format == pf24RGB)
    ConvertToBGR(inverted, csCMYK, target.pixels, width, vars);
}

void WriteCmyk8(const TTIFFVars& vars, const uint8_t* row, int64_t rowLength,
                const TRowTarget& target, std::vector<uint8_t>& scratch) {
  const int samples = vars.SamplesPerPixel;
  const int width = PixelsToWrite(target, rowLength, samples);
  // CMYK pixels are held inverted: 255 minus the ink.
  scratch.resize(static_cast<size_t>(width) * 4);
  // Only the first four samples are ink. Example: ink 0 becomes 255, and ink 255 becomes 0.
  for (int x = 0; x < width; ++x)
    for (int c = 0; c < 4; ++c)
      scratch[static_cast<size_t>(x) * 4 + static_cast<size_t>(c)] =
          static_cast<uint8_t>(255 - row[static_cast<int64_t>(x) * samples + c]);
  WriteCmyk(vars, scratch.data(), width, target);
  // A fifth sample is alpha only when vars.ExtraSamples is 2 and a mask is wanted.
  if (samples < 5 || vars.ExtraSamples != 2 || target.mask == nullptr) return;
  StartAlpha(target);
  for (int x = 0; x < width; ++x) PutAlpha(target, x, row[static_cast<int64_t>(x) * samples + 4]);
}

void WriteCmyk16(const TTIFFVars& vars, const uint8_t* row, int64_t rowLength,
                 const TRowTarget& target, std::vector<uint8_t>& scratch) {
  // Eight bytes per pixel: four 16-bit inks.
  const int width = PixelsToWrite(target, rowLength, 8);
  // The words are in host order by now; 255 minus the high byte is the inverted 8-bit ink.
  scratch.resize(static_cast<size_t>(width) * 4);
  for (int64_t i = 0; i < static_cast<int64_t>(width) * 4; ++i) {
    uint16_t word = 0;
    std::memcpy(&word, row + 2 * i, sizeof word);
    // Example: word 0x8000 has high byte 128, giving 127.
    scratch[static_cast<size_t>(i)] = static_cast<uint8_t>(255 - (word >> 8));
  }
  WriteCmyk(vars, scratch.data(), width, target);
}

void WriteCieLab(const TTIFFVars& vars, const uint8_t* row, int64_t rowLength,
                 const TRowTarget& target) {
  if (target.format != pf24RGB) return;
  // Three bytes per pixel go to the converter unchanged as csCIELab.
  ConvertToBGR(row, csCIELab, target.pixels, PixelsToWrite(target, rowLength, 3), vars);
}

void WriteYCbCr2x1(const TTIFFVars& vars, const uint8_t* row, int64_t rowLength,
                   const TRowTarget& target, std::vector<uint8_t>& scratch) {
  if (target.format != pf24RGB) return;
  // Each 4-byte group yields two pixels, so 10 bytes give 2 groups and 4 pixels; a trailing
  // partial group is ignored.
  const int width = static_cast<int>(std::min<int64_t>(target.width, rowLength / 4 * 2));
  // Each group Y0 Y1 Cb Cr gives the pixels (Y0, Cb, Cr) and (Y1, Cb, Cr).
  scratch.resize(static_cast<size_t>(width) * 3);
  for (int x = 0; x < width; ++x) {
    const uint8_t* group = row + static_cast<int64_t>(x / 2) * 4;
    uint8_t* out = &scratch[static_cast<size_t>(x) * 3];
    // x % 2 picks Y0 or Y1 from the group, while both pixels share Cb and Cr.
    out[0] = group[x % 2];
    out[1] = group[2];
    out[2] = group[3];
  }
  ConvertToBGR(scratch.data(), csYCBCR, target.pixels, width, vars);
}

}  // namespace

// Checks run in order and the first match wins. JPEG compression overrides any layout; 1-bit
// palettes take Palette1 before the general Palette test; RGB with 4 samples is Rgb8 at 8 bits but
// Rgba16 at 16. Anything unmatched is Unsupported.
TTIFFRowForm SelectRowForm(const TTIFFVars& vars) {
  using namespace tiffphotometric;
  const int p = vars.PhotometricInterpretation;
  const int s = vars.SamplesPerPixel;
  const int b = vars.BitsPerSample;
  const bool gray = IsGray(vars);
  if (vars.Compression == tiffcompression::kJpeg) return TTIFFRowForm::Jpeg;
  if (p == kRGB && (s == 3 || s == 4) && b == 8) return TTIFFRowForm::Rgb8;
  if (p == kRGB && s >= 5 && vars.ExtraSamplesCount >= 1 && b == 8) return TTIFFRowForm::RgbExtra8;
  if (p == kRGB && s == 3 && b == 16) return TTIFFRowForm::Rgb16;
  if (p == kRGB && s == 4 && b == 16) return TTIFFRowForm::Rgba16;
  if (p == kRGB && s == 1 && b == 16) return TTIFFRowForm::Rgb555;
  if (p == kPalette && b == 1 && s == 1) return TTIFFRowForm::Palette1;
  if (p == kPalette && b >= 1 && b <= 8) return TTIFFRowForm::Palette;
  if (gray && s == 1 && (b == 8 || b == 4 || b == 2 || b == 7)) return TTIFFRowForm::Gray;
  if (gray && s >= 2 && b == 8) return TTIFFRowForm::GrayExtra8;
  if (gray && s == 1 && b == 16) return TTIFFRowForm::Gray16;
  if (gray && s == 1 && b == 12) return TTIFFRowForm::Gray12;
  if (gray && s == 1 && b == 1) return TTIFFRowForm::Bilevel;
  if (p == kCMYK && s == 4 && b == 8) return TTIFFRowForm::Cmyk8;
  if (p == kCMYK && s >= 5 && b == 8) return TTIFFRowForm::CmykExtra8;
  if (p == kCMYK && s == 4 && b == 16) return TTIFFRowForm::Cmyk16;
  if (p == kCIELab && s == 3 && b == 8) return TTIFFRowForm::CieLab8;
  if (p == kYCbCr && s == 3 && b == 8 && vars.YCbCrSubSampling[0] == 2 &&
      vars.YCbCrSubSampling[1] == 1)
    return TTIFFRowForm::YCbCr2x1;
  return TTIFFRowForm::Unsupported;
}

bool PrepareRowForPredictor(TTIFFRowForm form, const TTIFFVars& vars, uint8_t* row,
                            int64_t rowLength, int width) {
  // For every form but Cmyk16 nothing changes, and the words are big-endian exactly when the file
  // is not little-endian.
  if (form != TTIFFRowForm::Cmyk16) return !vars.intel;
  // Cmyk16 words are rewritten in host order, bounded by four words per pixel and the row's
  // length. The result is then whether the host is big-endian, and WriteCmyk16 can read the words
  // with memcpy.
  const int64_t words = std::min<int64_t>(static_cast<int64_t>(width) * 4, rowLength / 2);
  for (int64_t i = 0; i < words; ++i) PutHostWord(row + 2 * i, FileWord(row + 2 * i, vars.intel));
  return std::endian::native == std::endian::big;
}

void WriteRowForm(TTIFFRowForm form, const TTIFFVars& vars, const uint8_t* row, int64_t rowLength,
                  const TRowTarget& target, std::vector<uint8_t>& scratch) {
  // A missing row or bitmap row, or a non-positive target width, writes nothing.
  if (row == nullptr || target.pixels == nullptr || target.width <= 0) return;
  switch (form) {
    case TTIFFRowForm::Rgb8:
      WriteRgb8(vars, row, rowLength, target, scratch);
      break;
    case TTIFFRowForm::RgbExtra8:
      WriteRgbExtra8(vars, row, rowLength, target);
      break;
    case TTIFFRowForm::Rgb16:
    // Rgba16 shares the 16-bit RGB writer, which drops its alpha; likewise CmykExtra8 below shares
    // the 8-bit CMYK writer.
    case TTIFFRowForm::Rgba16:
      WriteRgb16(vars, row, rowLength, target, scratch);
      break;
    case TTIFFRowForm::Rgb555:
      WriteRgb555(row, rowLength, target);
      break;
    case TTIFFRowForm::Palette1:
      WritePalette1(vars, row, rowLength, target);
      break;
    case TTIFFRowForm::Palette:
      WritePalette(vars, row, rowLength, target);
      break;
    case TTIFFRowForm::Gray:
      WriteGray(vars, row, rowLength, target);
      break;
    case TTIFFRowForm::GrayExtra8:
      WriteGrayExtra8(vars, row, rowLength, target, scratch);
      break;
    case TTIFFRowForm::Gray16:
      WriteGray16(vars, row, rowLength, target);
      break;
    case TTIFFRowForm::Gray12:
      WriteGray12(vars, row, rowLength, target);
      break;
    case TTIFFRowForm::Bilevel:
      WriteBilevel(vars, row, rowLength, target);
      break;
    case TTIFFRowForm::Cmyk8:
    case TTIFFRowForm::CmykExtra8:
      WriteCmyk8(vars, row, rowLength, target, scratch);
      break;
    case TTIFFRowForm::Cmyk16:
      WriteCmyk16(vars, row, rowLength, target, scratch);
      break;
    case TTIFFRowForm::CieLab8:
      WriteCieLab(vars, row, rowLength, target);
      break;
    case TTIFFRowForm::YCbCr2x1:
      WriteYCbCr2x1(vars, row, rowLength, target, scratch);
      break;
    case TTIFFRowForm::Jpeg:
    // JPEG strips and tiles are not written here, and unsupported forms write nothing.
    case TTIFFRowForm::Unsupported:
      break;
  }
}

}  // namespace tw
