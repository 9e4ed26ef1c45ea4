#include "colourspace/convert_color.h"

#include <algorithm>
#include <cstring>

#include "colourspace/cielab_to_rgb.h"
#include "colourspace/cmyk_to_rgb.h"
#include "colourspace/ycbcr_to_rgb.h"
#include "icc/img_icc.h"
#include "imageio/global_settings.h"
#include "imageio/params.h"

namespace tw {
namespace {

void Put(uint8_t* out, TRGB rgb) {
  out[0] = rgb.b;
  out[1] = rgb.g;
  out[2] = rgb.r;
}

// Converts the row through the record's profiles when colour management is on and can take
// it; false leaves the row to the plain conversions.
bool ConvertThroughProfiles(const uint8_t* input, TImgColorSpace inputSpace, uint8_t* output,
                            TImgColorSpace outputSpace, int width, TIOParamsVals* params) {
  if (!ImgGlobalSettings().EnableCMS || !params) return false;
  // Only these output forms are written by a transform.
  if (outputSpace != csBGR && outputSpace != csCMYK) return false;
  TImgICC* source = &params->InputICCProfile();
  if (!source->IsValid() && params->HasDefaultICCProfileObject())
    source = &params->DefaultICCProfile();
  const TImgICC& destination = params->OutputICCProfile();
  if (!source->IsValid() || source->IsApplied() || !destination.IsValid() ||
      !source->CheckTransform(inputSpace))
    return false;
  return source->Transform(destination, inputSpace, outputSpace, 0, 0, input, output, width);
}

// Each pixel is read whole before its output is written, so a row may be converted in place
// when the output pixel is no larger than the input pixel.
void ToBGR(const uint8_t* in, TImgColorSpace inputSpace, uint8_t* out, int width) {
  switch (inputSpace) {
    case csRGB:
      for (int i = 0; i < width; ++i, in += 3, out += 3) Put(out, TRGB{in[2], in[1], in[0]});
      break;
    case csBGR:
      std::memmove(out, in, static_cast<size_t>(width) * 3);
      break;
    case csCMYK:
      CMYKRowToBGR(in, out, width);
      break;
    case csCIELab:
      for (int i = 0; i < width; ++i, in += 3, out += 3)
        Put(out, CIELabToRGB(in[0] | in[1] << 8 | in[2] << 16));
      break;
    case csRGB48:  // little-endian words: the high byte is the second of each
      for (int i = 0; i < width; ++i, in += 6, out += 3) Put(out, TRGB{in[5], in[3], in[1]});
      break;
    case csRGB48_SE:  // big-endian words: the high byte is the first of each
      for (int i = 0; i < width; ++i, in += 6, out += 3) Put(out, TRGB{in[4], in[2], in[0]});
      break;
    case csYCBCR:
      for (int i = 0; i < width; ++i, in += 3, out += 3) Put(out, YCbCrToRGB(in[0], in[1], in[2]));
      break;
    case csGray8:
      for (int i = 0; i < width; ++i, ++in, out += 3) out[0] = out[1] = out[2] = *in;
      break;
    case csCMYK6:
      break;  // no reader hands over such rows
  }
}

void BGRToGray(const uint8_t* in, uint8_t* out, int width) {
  const TImgGlobalSettings& settings = ImgGlobalSettings();
  for (int i = 0; i < width; ++i, in += 3) {
    const int gray = (in[2] * settings.RedToGrayCoef + in[1] * settings.GreenToGrayCoef +
                      in[0] * settings.BlueToGrayCoef) /
                     100;
    out[i] = static_cast<uint8_t>(std::clamp(gray, 0, 255));  // weights may sum above 100
  }
}

}  // namespace

void DefConvertColor(const uint8_t* input, TImgColorSpace inputSpace, uint8_t* output,
                     TImgColorSpace outputSpace, int width, TIOParamsVals* params) {
  if (width <= 0 || !input || !output) return;
  if (ConvertThroughProfiles(input, inputSpace, output, outputSpace, width, params)) return;
  if (outputSpace == csBGR)
    ToBGR(input, inputSpace, output, width);
  else if (inputSpace == csBGR && outputSpace == csGray8)
    BGRToGray(input, output, width);
}

}  // namespace tw
