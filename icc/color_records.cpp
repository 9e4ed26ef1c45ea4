/*
 * Converts between the readers' byte rows and the four-word records that lcms2 transforms work on.
 * PackRecords steps through a row by BytesPerPixel and builds each record with PackPixel.
 * RecordFormat and RecordColorSpace tell the engine how to read those records and which profile
 * space they belong to. UnpackRecords writes transformed records back, for csBGR and csCMYK only.
 * All of these switch on the same forms, so a form's byte width, record layout and colour space
 * come from matching cases.
 */
#include "icc/color_records.h"

namespace tw {
namespace {

// Spreads a byte over the whole word, so 0 becomes 0 and 255 becomes 65535. Taking the high byte
// gives the byte back: 200 * 257 = 51400, and 51400 >> 8 = 200.
uint16_t Widen(uint8_t v) {
  return static_cast<uint16_t>(v * 257);
}

// Lab words as lcms2 reads 16-bit Lab: L 0..100 over 0..65535, a and b -128..127 over
// 0..65535, so a signed byte a becomes (a + 128) * 257 and 0 lands on 0x8080.
uint16_t LabChroma(uint8_t signedByte) {
  return static_cast<uint16_t>((static_cast<int8_t>(signedByte) + 128) * 257);
}

// Three-channel forms leave the fourth word 0, and RecordFormat's extra channel skips it. csCMYK
// bytes hold 255 minus the ink and are inverted back; csCMYK6 reads its first four bytes
// unchanged. Unlisted forms give an all-zero record.
TColorRecord PackPixel(TImgColorSpace form, const uint8_t* p) {
  switch (form) {
    case csRGB:
      return {Widen(p[0]), Widen(p[1]), Widen(p[2]), 0};
    case csBGR:
      return {Widen(p[2]), Widen(p[1]), Widen(p[0]), 0};
    case csCMYK:
      return {Widen(static_cast<uint8_t>(255 - p[0])), Widen(static_cast<uint8_t>(255 - p[1])),
              Widen(static_cast<uint8_t>(255 - p[2])), Widen(static_cast<uint8_t>(255 - p[3]))};
    case csCMYK6:
      return {Widen(p[0]), Widen(p[1]), Widen(p[2]), Widen(p[3])};
    case csCIELab:
      return {Widen(p[0]), LabChroma(p[1]), LabChroma(p[2]), 0};
    case csGray8:
      return {Widen(p[0]), 0, 0, 0};
    // csRGB48 takes each sample low byte first; csRGB48_SE takes it high byte first.
    case csRGB48:
      return {static_cast<uint16_t>(p[0] | p[1] << 8), static_cast<uint16_t>(p[2] | p[3] << 8),
              static_cast<uint16_t>(p[4] | p[5] << 8), 0};
    case csRGB48_SE:
      return {static_cast<uint16_t>(p[0] << 8 | p[1]), static_cast<uint16_t>(p[2] << 8 | p[3]),
              static_cast<uint16_t>(p[4] << 8 | p[5]), 0};
    case csYCBCR:
      return {Widen(p[0]), Widen(p[1]), Widen(p[2]), 0};
  }
  return {};
}

}  // namespace

int BytesPerPixel(TImgColorSpace form) {
  switch (form) {
    case csRGB:
    case csBGR:
    case csCIELab:
    case csYCBCR:
      return 3;
    case csCMYK:
      return 4;
    case csCMYK6:
    case csRGB48:
    case csRGB48_SE:
      return 6;
    case csGray8:
      return 1;
  }
  return 0;
}

// Each format spans four 2-byte words, its channels plus extra ones, to match TColorRecord: RGB
// and Lab are 3+1, gray is 1+3, CMYK is 4.
cmsUInt32Number RecordFormat(TImgColorSpace form) {
  switch (form) {
    case csRGB:
    case csBGR:
    case csRGB48:
    case csRGB48_SE:
      return COLORSPACE_SH(PT_RGB) | CHANNELS_SH(3) | BYTES_SH(2) | EXTRA_SH(1);
    case csCMYK:
    case csCMYK6:
      return TYPE_CMYK_16;
    case csCIELab:
      return COLORSPACE_SH(PT_Lab) | CHANNELS_SH(3) | BYTES_SH(2) | EXTRA_SH(1);
    case csGray8:
      return COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | BYTES_SH(2) | EXTRA_SH(3);
    case csYCBCR:
      // Any three-channel space: lcms2 matches PT_ANY with every profile of three channels.
      return COLORSPACE_SH(PT_ANY) | CHANNELS_SH(3) | BYTES_SH(2) | EXTRA_SH(1);
  }
  return 0;
}

cmsColorSpaceSignature RecordColorSpace(TImgColorSpace form) {
  switch (form) {
    case csRGB:
    case csBGR:
    case csRGB48:
    case csRGB48_SE:
      return cmsSigRgbData;
    case csCMYK:
    case csCMYK6:
      return cmsSigCmykData;
    case csCIELab:
      return cmsSigLabData;
    case csGray8:
      return cmsSigGrayData;
    case csYCBCR:
      return cmsSigYCbCrData;
  }
  return cmsSigRgbData;
}

// A width of zero or less gives no records. Otherwise row must hold width times BytesPerPixel
// bytes.
std::vector<TColorRecord> PackRecords(TImgColorSpace form, const uint8_t* row, int width) {
  std::vector<TColorRecord> records(width > 0 ? static_cast<size_t>(width) : 0);
  const size_t step = static_cast<size_t>(BytesPerPixel(form));
  for (size_t i = 0; i < records.size(); ++i) records[i] = PackPixel(form, row + i * step);
  return records;
}

// row needs three bytes per record for csBGR and four for csCMYK. CMYK round-trips: a stored 200
// packs as ink 55 (word 14135) and unpacks to 255 - 55 = 200.
bool UnpackRecords(TImgColorSpace form, const std::vector<TColorRecord>& records, uint8_t* row) {
  if (form == csBGR) {
    for (const TColorRecord& rec : records) {
      *row++ = static_cast<uint8_t>(rec[2] >> 8);
      *row++ = static_cast<uint8_t>(rec[1] >> 8);
      *row++ = static_cast<uint8_t>(rec[0] >> 8);
    }
    return true;
  }
  if (form == csCMYK) {
    for (const TColorRecord& rec : records)
      for (uint16_t ink : rec) *row++ = static_cast<uint8_t>(255 - (ink >> 8));
    return true;
  }
  return false;
}

}  // namespace tw
