#include "icc/adobe_rgb1998.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string_view>

namespace tw {
namespace {

using TProfileBytes = std::array<uint8_t, kAdobeRGB1998ProfileSize>;

struct TXYZ {
  double X, Y, Z;
};

// Chromaticities of the colour space and of its white point.
constexpr double kRedX = 0.64, kRedY = 0.33;
constexpr double kGreenX = 0.21, kGreenY = 0.71;
constexpr double kBlueX = 0.15, kBlueY = 0.06;
constexpr double kWhiteX = 0.3127, kWhiteY = 0.3290;
// The connection space's illuminant as profiles write it.
constexpr TXYZ kD50 = {0.9642, 1.0, 0.8249};
// Gamma 2.19921875 as an unsigned 8.8 fixed-point number.
constexpr uint16_t kGammaU8F8 = 0x0233;

constexpr std::string_view kDescription = "Adobe RGB (1998)";
constexpr std::string_view kCopyright = "Tintwell: built from the published values";
// A text-type tag is 8 bytes of type and reserved field, then the text with its zero byte.
constexpr size_t kCopyrightTagSize = 50;
static_assert(8 + kCopyright.size() + 1 <= kCopyrightTagSize);

using TMatrix = std::array<std::array<double, 3>, 3>;

TMatrix Multiply(const TMatrix& a, const TMatrix& b) {
  TMatrix m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) m[i][j] += a[i][k] * b[k][j];
  return m;
}

TXYZ Apply(const TMatrix& m, TXYZ v) {
  return {m[0][0] * v.X + m[0][1] * v.Y + m[0][2] * v.Z,
          m[1][0] * v.X + m[1][1] * v.Y + m[1][2] * v.Z,
          m[2][0] * v.X + m[2][1] * v.Y + m[2][2] * v.Z};
}

TMatrix Inverse(const TMatrix& m) {
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  TMatrix r{};
  r[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
  r[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
  r[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
  r[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
  r[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
  r[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
  r[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
  r[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
  r[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
  return r;
}

TXYZ FromChromaticity(double x, double y) {
  return {x / y, 1.0, (1.0 - x - y) / y};
}

// Bradford chromatic adaptation from the white point `from` to `to`.
TMatrix BradfordAdaptation(TXYZ from, TXYZ to) {
  const TMatrix bradford = {
      {{0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}}};
  const TXYZ coneFrom = Apply(bradford, from);
  const TXYZ coneTo = Apply(bradford, to);
  const TMatrix scale = {{{coneTo.X / coneFrom.X, 0, 0},
                          {0, coneTo.Y / coneFrom.Y, 0},
                          {0, 0, coneTo.Z / coneFrom.Z}}};
  return Multiply(Inverse(bradford), Multiply(scale, bradford));
}

// The D50-adapted colorants (columns red, green, blue), as an RGB display profile holds them.
std::array<TXYZ, 3> AdaptedColorants() {
  const TXYZ white = FromChromaticity(kWhiteX, kWhiteY);
  const TXYZ r = FromChromaticity(kRedX, kRedY);
  const TXYZ g = FromChromaticity(kGreenX, kGreenY);
  const TXYZ b = FromChromaticity(kBlueX, kBlueY);
  const TMatrix primaries = {{{r.X, g.X, b.X}, {r.Y, g.Y, b.Y}, {r.Z, g.Z, b.Z}}};
  // Scale each primary so that full red + green + blue gives the white point.
  const TXYZ s = Apply(Inverse(primaries), white);
  const TMatrix adapt = BradfordAdaptation(white, kD50);
  std::array<TXYZ, 3> out{};
  const TXYZ scaled[3] = {{r.X * s.X, r.Y * s.X, r.Z * s.X},
                          {g.X * s.Y, g.Y * s.Y, g.Z * s.Y},
                          {b.X * s.Z, b.Y * s.Z, b.Z * s.Z}};
  for (int i = 0; i < 3; ++i) out[i] = Apply(adapt, scaled[i]);
  return out;
}

// Writes big-endian numbers and tag data into the profile bytes.
class TProfileWriter {
 public:
  explicit TProfileWriter(TProfileBytes& bytes) : fBytes(bytes) {}

  void U8(size_t at, uint8_t v) { fBytes[at] = v; }
  void U16(size_t at, uint16_t v) {
    fBytes[at] = static_cast<uint8_t>(v >> 8);
    fBytes[at + 1] = static_cast<uint8_t>(v);
  }
  void U32(size_t at, uint32_t v) {
    U16(at, static_cast<uint16_t>(v >> 16));
    U16(at + 2, static_cast<uint16_t>(v));
  }
  void Sig(size_t at, std::string_view fourChars) {
    std::memcpy(fBytes.data() + at, fourChars.data(), 4);
  }
  void Text(size_t at, std::string_view text) {
    std::memcpy(fBytes.data() + at, text.data(), text.size());
  }
  // s15Fixed16Number, rounded to the nearest step.
  void S15F16(size_t at, double v) {
    U32(at, static_cast<uint32_t>(static_cast<int32_t>(std::lround(v * 65536.0))));
  }
  void XYZNumber(size_t at, TXYZ v) {
    S15F16(at, v.X);
    S15F16(at + 4, v.Y);
    S15F16(at + 8, v.Z);
  }

 private:
  TProfileBytes& fBytes;
};

struct TTagPlan {
  std::string_view signature;
  uint32_t size;
};

// Tag order and sizes; data follow the tag table, each tag starting on a 4-byte boundary.
constexpr std::array<TTagPlan, 10> kTags = {{{"cprt", kCopyrightTagSize},
                                             {"desc", 107},
                                             {"wtpt", 20},
                                             {"bkpt", 20},
                                             {"rTRC", 14},
                                             {"gTRC", 14},
                                             {"bTRC", 14},
                                             {"rXYZ", 20},
                                             {"gXYZ", 20},
                                             {"bXYZ", 20}}};

constexpr size_t TagDataEnd() {
  size_t data = 132 + 12 * kTags.size();
  for (const TTagPlan& tag : kTags) data = (data + tag.size + 3) / 4 * 4;
  return data;
}
static_assert(TagDataEnd() == kAdobeRGB1998ProfileSize);

void WriteHeader(TProfileWriter& w) {
  w.U32(0, static_cast<uint32_t>(kAdobeRGB1998ProfileSize));
  w.Sig(4, "ADBE");
  w.U32(8, 0x02100000);  // version 2.1.0
  w.Sig(12, "mntr");
  w.Sig(16, "RGB ");
  w.Sig(20, "XYZ ");
  const uint16_t date[6] = {2000, 8, 11, 19, 51, 59};
  for (size_t i = 0; i < 6; ++i) w.U16(24 + 2 * i, date[i]);
  w.Sig(36, "acsp");
  w.Sig(40, "APPL");
  w.U32(44, 0);  // flags
  w.Sig(48, "none");
  w.U32(52, 0);  // model; attributes (56..63) stay 0
  w.U32(64, 0);  // perceptual rendering intent
  w.XYZNumber(68, kD50);
  w.Sig(80, "ADBE");
}

void WriteTextTag(TProfileWriter& w, size_t at) {
  w.Sig(at, "text");
  w.Text(at + 8, kCopyright);  // the zero padding up to the tag's end terminates it
}

// textDescriptionType: ASCII count and text, then empty Unicode and ScriptCode parts (the
// ScriptCode part keeps its fixed 67-byte field).
void WriteDescriptionTag(TProfileWriter& w, size_t at) {
  w.Sig(at, "desc");
  w.U32(at + 8, static_cast<uint32_t>(kDescription.size() + 1));
  w.Text(at + 12, kDescription);
  // Unicode language code and count, ScriptCode code and count: all zero.
}

void WriteXYZTag(TProfileWriter& w, size_t at, TXYZ v) {
  w.Sig(at, "XYZ ");
  w.XYZNumber(at + 8, v);
}

void WriteGammaTag(TProfileWriter& w, size_t at) {
  w.Sig(at, "curv");
  w.U32(at + 8, 1);  // one entry: a plain gamma
  w.U16(at + 12, kGammaU8F8);
}

TProfileBytes BuildProfile() {
  TProfileBytes bytes{};
  TProfileWriter w(bytes);
  WriteHeader(w);
  const std::array<TXYZ, 3> colorants = AdaptedColorants();
  const TXYZ d65 = FromChromaticity(kWhiteX, kWhiteY);

  w.U32(128, static_cast<uint32_t>(kTags.size()));
  size_t data = 132 + 12 * kTags.size();
  for (size_t i = 0; i < kTags.size(); ++i) {
    const TTagPlan& tag = kTags[i];
    const size_t entry = 132 + 12 * i;
    w.Sig(entry, tag.signature);
    w.U32(entry + 4, static_cast<uint32_t>(data));
    w.U32(entry + 8, tag.size);
    const std::string_view sig = tag.signature;
    if (sig == "cprt") WriteTextTag(w, data);
    if (sig == "desc") WriteDescriptionTag(w, data);
    if (sig == "wtpt") WriteXYZTag(w, data, d65);
    if (sig == "bkpt") WriteXYZTag(w, data, {0, 0, 0});
    if (sig.substr(1) == "TRC") WriteGammaTag(w, data);
    if (sig == "rXYZ") WriteXYZTag(w, data, colorants[0]);
    if (sig == "gXYZ") WriteXYZTag(w, data, colorants[1]);
    if (sig == "bXYZ") WriteXYZTag(w, data, colorants[2]);
    data = (data + tag.size + 3) / 4 * 4;
  }
  return bytes;
}

}  // namespace

std::span<const uint8_t> AdobeRGB1998Profile() {
  static const TProfileBytes profile = BuildProfile();
  return profile;
}

}  // namespace tw
