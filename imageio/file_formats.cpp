/*
 * Fills the format registry from one constant table, marking every entry internal and giving none
 * of them a read or content-test function.
 */
#include "imageio/file_format_info.h"
#include "imageio/file_type.h"

namespace tw {

void RegisterBuiltinFileFormats(std::vector<std::unique_ptr<TImgFileFormatInfo>>& formats) {
  struct TBuiltin {
    int type;
    const char* name;
    const char* extensions;
  };
  // Table order is registry order: lookups by extension or by type return the first entry that
  // matches. The raw bitmap's extension list is empty and never matches, because an empty
  // extension is treated as no extension. That format can therefore only be reached through its
  // type code.
  static constexpr TBuiltin kBuiltins[] = {
      {filetype::kTIFF, "TIFF Bitmap", "TIF;TIFF;FAX;G3N;G3F;XIF"},
      {filetype::kGIF, "CompuServe Bitmap", "GIF"},
      {filetype::kJPEG, "JPEG Bitmap", "JPG;JPEG;JPE;JIF"},
      {filetype::kPCX, "PaintBrush", "PCX"},
      {filetype::kBMP, "Windows Bitmap", "BMP;DIB;RLE"},
      {filetype::kRawBitmap, "Raw Bitmap", ""},
      {filetype::kIcon, "Windows Icon", "ICO"},
      {filetype::kCursor, "Windows Cursor", "CUR"},
      {filetype::kPNG, "Portable Network Graphics", "PNG"},
      {filetype::kDICOM, "DICOM Bitmap", "DCM;DIC;DICOM;V2"},
      {filetype::kWMF, "Windows Metafile", "WMF"},
      {filetype::kEMF, "Enhanced Windows Metafile", "EMF"},
      {filetype::kTarga, "Targa Bitmap", "TGA;TARGA;VDA;ICB;VST;PIX"},
      {filetype::kAnyMap, "Portable Pixmap, GrayMap, BitMap", "PXM;PPM;PGM;PBM"},
      {filetype::kWBMP, "Wireless Bitmap", "WBMP"},
      {filetype::kJPEG2000, "JPEG2000", "JP2"},
      {filetype::kJPEG2000CodeStream, "JPEG2000 Code Stream", "J2K;JPC;J2C"},
      {filetype::kPostScript, "PostScript Level 2", "PS;EPS"},
      {filetype::kPDF, "Adobe PDF", "PDF"},
      {filetype::kMultipagePCX, "Multipage PCX", "DCX"},
      {filetype::kCameraRaw, "Camera RAW", "CRW;CR2;NEF;RAW;PEF;RAF;X3F;BAY;ORF;SRF;MRW;DCR;SR2"},
      {filetype::kPSD, "Photoshop PSD", "PSD"},
      {filetype::kVectorObjects, "Vectorial objects", "IOV"},
      {filetype::kLayers, "Layers", "LYR"},
      {filetype::kLayersAndObjects, "Layers and objects", "ALL"},
      {filetype::kHDPhoto, "Microsoft HD Photo", "WDP;HDP;JXR"},
  };
  for (const TBuiltin& b : kBuiltins) {
    auto info = std::make_unique<TImgFileFormatInfo>();
    info->FileType = b.type;
    info->FullName = b.name;
    info->Extensions = b.extensions;
    // Internal entries never let the extension overrule the content, because CombineWithExtension
    // returns an extension's type outright only for entries that are not internal.
    info->InternalFormat = true;
    formats.push_back(std::move(info));
  }
}

}  // namespace tw
