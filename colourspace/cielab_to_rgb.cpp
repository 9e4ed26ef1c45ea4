/*
 * Converts packed Lab pixels to sRGB bytes in three stages: Lab to XYZ against the D65 white, a
 * linear matrix to linear RGB, then the sRGB transfer curve.
 */
#include "colourspace/cielab_to_rgb.h"

#include <algorithm>
#include <cmath>

namespace tw {
namespace {

constexpr double kLScale = 0.39215686275;  // 100 / 255
constexpr double kEpsilon = 0.008856;
constexpr double kLinearOffset = 0.13793103448;  // 16 / 116
constexpr double kLinearSlope = 7.787;
constexpr double kWhiteX = 0.95047;
constexpr double kWhiteZ = 1.08883;

double InverseF(double t) {
  const double cube = t * t * t;
  // Below the threshold the cube gives way to the linear segment, which maps t = 16/116 to 0.
  return cube > kEpsilon ? cube : (t - kLinearOffset) / kLinearSlope;
}

// sRGB transfer curve, then to a byte rounded half to even.
uint8_t Encode(double linear) {
  const double v =
      linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 0.41666666667) - 0.055;
  const double scaled = std::nearbyint(v * 255.0);
  // Values outside the gamut are clamped to 0..255.
  return static_cast<uint8_t>(std::clamp(scaled, 0.0, 255.0));
}

}  // namespace

TRGB CIELabToRGB(uint32_t pixel) {
  // L byte 0 with a = b = 0 gives fy = 16/116 and black. L byte 255 gives about 100, so fy = 1,
  // XYZ equals the white point, and all three bytes come out 255.
  const double L = static_cast<uint8_t>(pixel) * kLScale;
  const double a = static_cast<int8_t>(static_cast<uint8_t>(pixel >> 8));
  const double b = static_cast<int8_t>(static_cast<uint8_t>(pixel >> 16));
  const double fy = (L + 16.0) / 116.0;
  const double fx = fy + a / 500.0;
  const double fz = fy - b / 200.0;
  const double X = InverseF(fx) * kWhiteX;
  const double Y = InverseF(fy);
  const double Z = InverseF(fz) * kWhiteZ;
  const double r = 3.2406 * X - 1.5372 * Y - 0.4986 * Z;
  const double g = -0.9689 * X + 1.8758 * Y + 0.0415 * Z;
  const double bl = 0.0557 * X - 0.2040 * Y + 1.0570 * Z;
  return TRGB{Encode(bl), Encode(g), Encode(r)};
}

}  // namespace tw
