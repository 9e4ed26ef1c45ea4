#include "imageio/file_format_info.h"

namespace tw {

void RegisterBuiltinFileFormats(std::vector<std::unique_ptr<TImgFileFormatInfo>>& formats) {
  struct TBuiltin {
    int type;
    const char* name;
    const char* extensions;
  };
  static constexpr TBuiltin kBuiltins[] = {
      {1, "TIFF Bitmap", "TIF;TIFF;FAX;G3N;G3F;XIF"},
      {2, "CompuServe Bitmap", "GIF"},
      {3, "JPEG Bitmap", "JPG;JPEG;JPE;JIF"},
      {4, "PaintBrush", "PCX"},
      {5, "Windows Bitmap", "BMP;DIB;RLE"},
      {21, "Raw Bitmap", ""},
      {6, "Windows Icon", "ICO"},
      {7, "Windows Cursor", "CUR"},
      {8, "Portable Network Graphics", "PNG"},
      {28, "DICOM Bitmap", "DCM;DIC;DICOM;V2"},
      {9, "Windows Metafile", "WMF"},
      {10, "Enhanced Windows Metafile", "EMF"},
      {11, "Targa Bitmap", "TGA;TARGA;VDA;ICB;VST;PIX"},
      {12, "Portable Pixmap, GrayMap, BitMap", "PXM;PPM;PGM;PBM"},
      {16, "Wireless Bitmap", "WBMP"},
      {13, "JPEG2000", "JP2"},
      {14, "JPEG2000 Code Stream", "J2K;JPC;J2C"},
      {17, "PostScript Level 2", "PS;EPS"},
      {18, "Adobe PDF", "PDF"},
      {19, "Multipage PCX", "DCX"},
      {20, "Camera RAW", "CRW;CR2;NEF;RAW;PEF;RAF;X3F;BAY;ORF;SRF;MRW;DCR;SR2"},
      {24, "Photoshop PSD", "PSD"},
      {25, "Vectorial objects", "IOV"},
      {26, "Layers", "LYR"},
      {27, "Layers and objects", "ALL"},
      {29, "Microsoft HD Photo", "WDP;HDP;JXR"},
  };
  for (const TBuiltin& b : kBuiltins) {
    auto info = std::make_unique<TImgFileFormatInfo>();
    info->FileType = b.type;
    info->FullName = b.name;
    info->Extensions = b.extensions;
    info->InternalFormat = true;
    formats.push_back(std::move(info));
  }
}

}  // namespace tw
