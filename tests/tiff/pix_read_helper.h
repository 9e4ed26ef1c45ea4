// Reads TIFF bytes or fixture files through the whole reader with pixels (test helper), and
// gives the decoded pixels as r, g, b triples whatever the bitmap's format.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "formats/tiff/tiff_reader.h"
#include "imageio/bitmap.h"
#include "imageio/img_stream.h"
#include "imageio/mask.h"
#include "imageio/params.h"
#include "imageio/progress.h"

namespace tw::test {

inline std::string PixFixturePath(const std::string& name) {
  return std::string(TW_SOURCE_DIR) + "/tests/tiff/fixtures/" + name;
}

inline std::vector<uint8_t> ReadPixFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

struct TPixRead {
  bool Aborted = false;
  TFailureStatus Failure;  // why the read gave up
  std::unique_ptr<TImgBitmap> Bitmap = std::make_unique<TImgBitmap>(locMemory);
  std::unique_ptr<TImgMask> Mask;
  std::unique_ptr<TIOParamsVals> Params = std::make_unique<TIOParamsVals>();

  // r, g, b of every pixel, rows top first (pf1g: set bits white).
  std::vector<uint8_t> Rgb() const {
    std::vector<uint8_t> out;
    const TImgBitmap& b = *Bitmap;
    for (int y = 0; y < b.Height(); ++y) {
      const uint8_t* row = b.GetScanLine(y);
      for (int x = 0; x < b.Width(); ++x) {
        if (b.PixelFormat() == pf1g) {
          const uint8_t v = (row[x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
          out.insert(out.end(), {v, v, v});
        } else if (b.PixelFormat() == pf24RGB) {
          out.insert(out.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
        }
      }
    }
    return out;
  }
};

struct TPixOptions {
  bool IgnoreAlpha = false;
  bool WantMask = true;
  bool Native = false;
  bool IsThumbnail = false;
};

// Reads the first image of bytes with pixels; params may be prepared by `prepare`.
template <typename Prepare>
TPixRead ReadPixBytes(const std::vector<uint8_t>& bytes, const TPixOptions& pix, Prepare prepare) {
  TPixRead result;
  result.Params->IsNativePixelFormat = pix.Native;
  prepare(*result.Params);
  TImgMemStream stream(bytes);
  bool aborting = false;
  TProgressRec progress(aborting, &result.Failure);
  TTIFFReadOptions options;
  options.ParamsOnly = false;
  options.RelativeOffsets = true;
  options.IgnoreAlpha = pix.IgnoreAlpha;
  options.IsThumbnail = pix.IsThumbnail;
  int count = 0;
  ReadTIFFStream(result.Bitmap.get(), stream, count, result.Params.get(), progress, options,
                 pix.WantMask ? &result.Mask : nullptr);
  result.Aborted = aborting;
  return result;
}

inline TPixRead ReadPixBytes(const std::vector<uint8_t>& bytes, const TPixOptions& pix = {}) {
  return ReadPixBytes(bytes, pix, [](TIOParamsVals&) {});
}

inline TPixRead ReadPixFixture(const std::string& name, const TPixOptions& pix = {}) {
  return ReadPixBytes(ReadPixFile(PixFixturePath(name)), pix);
}

}  // namespace tw::test
