#!/usr/bin/env bash
# Makes the small sample pictures in samples/ that the demo shows: every field of the plugin
# is filled by at least one of them. Uses Debian's image tools only:
#   imagemagick, libtiff-tools, libimage-exiftool-perl, icc-profiles-free.
# The results are committed; run this again only to change them.
set -euo pipefail
cd "$(dirname "$0")/.."
out=samples
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export MAGICK_TIME_LIMIT=60

for tool in convert tiffcp exiftool; do
  command -v "$tool" >/dev/null || { echo "needs $tool (imagemagick, libtiff-tools, libimage-exiftool-perl)" >&2; exit 1; }
done
srgb=/usr/share/color/icc/sRGB.icc
[ -f "$srgb" ] || { echo "needs $srgb (icc-profiles-free)" >&2; exit 1; }

mkdir -p "$out"
rm -f "$out"/*.jpg "$out"/*.tif "$out"/*.psd

# A small scene: a sky-blue field (the dominant colour), a sun and a green hill with a soft edge.
convert -size 96x64 xc:'#4682B4' \
  -fill '#FFD700' -draw 'circle 70,18 70,8' \
  -fill '#2E8B57' -draw 'ellipse 30,70 60,22 0,360' \
  -depth 8 "$tmp/scene.ppm"

# JPEG with an embedded ICC profile and an EXIF Interoperability Index "R98".
convert "$tmp/scene.ppm" -quality 95 -sampling-factor 1x1 "$out/photo-icc-r98.jpg"
exiftool -q -overwrite_original "-icc_profile<=$srgb" -InteropIndex=R98 -XResolution=72 \
  -YResolution=72 -ResolutionUnit=inches "$out/photo-icc-r98.jpg"

# JPEG marked "R03" without a profile of its own: reported with the Adobe RGB (1998) profile.
convert "$tmp/scene.ppm" -quality 90 "$out/photo-r03.jpg"
exiftool -q -overwrite_original -InteropIndex=R03 "$out/photo-r03.jpg"

# CMYK JPEG (Adobe-style inverted samples), progressive grayscale JPEG.
convert "$tmp/scene.ppm" -colorspace CMYK -quality 92 "$out/print-cmyk.jpg"
convert "$tmp/scene.ppm" -colorspace Gray -interlace JPEG -quality 90 "$out/gray-progressive.jpg"

# TIFF files of several layouts.
convert "$tmp/scene.ppm" -compress LZW -define tiff:predictor=2 "$tmp/lzw.tif"
tiffcp -c lzw:2 "$tmp/lzw.tif" "$out/rgb-lzw-predictor.tif"
convert "$tmp/scene.ppm" -colorspace Gray -compress RLE "$out/gray-packbits.tif"
tiffcp -c zip -p separate "$tmp/lzw.tif" "$out/rgb-deflate-planar.tif"
tiffcp -c jpeg -t -w 32 -l 32 "$tmp/lzw.tif" "$out/rgb-jpeg-tiles.tif"
convert "$tmp/scene.ppm" -threshold 50% -monochrome -compress Group4 "$out/bilevel-g4.tif"
convert "$tmp/scene.ppm" -profile "$srgb" -compress None "$out/rgb-icc.tif"

# PSD (run-length compressed merged image).
convert "$tmp/scene.ppm" -compress RLE "$out/scene.psd"

ls -l "$out"
